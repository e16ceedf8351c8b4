// fuzz-link: platform
// URL texts come from configuration and from servers' Location headers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/http/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  const auto parts = quenlo::platform::http::SplitUrl(url);
  if (parts.uri.empty() || parts.uri.front() != '/' || parts.host.empty()) std::abort();
  const int port = quenlo::platform::http::PortNumber(parts.port, parts.prot);
  if (port <= 0 || port > 65535) std::abort();
  return 0;
}
