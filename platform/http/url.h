#pragma once
// Splitting a request URL into scheme, host, port and the path with its query,
// the way the transports address a server.
#include <string>
#include <string_view>

namespace quenlo::platform::http {

struct UrlParts {
  std::string prot;  // scheme as written; "http" when the URL has none
  std::string host;  // "localhost" when empty; IPv6 literals keep their brackets
  std::string port;  // as written, or the scheme's default ("443", "80", "21")
  std::string uri;   // "/" followed by everything after the host, query included
};

UrlParts SplitUrl(std::string_view url);

// True when the scheme is "https" in any case.
bool IsSecureScheme(std::string_view prot);

// Port text as a number; 443 for https and 80 otherwise when it is 0 or not a number.
int PortNumber(std::string_view port, std::string_view prot);

}  // namespace quenlo::platform::http
