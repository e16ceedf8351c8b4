/*
 * Splits a URL by plain text search without validating it: scheme first, then user information to
 * skip, then host with an optional port, then the rest as the request path; PortNumber turns the
 * port text into a number for connecting.
 */
#include "platform/http/url.h"

#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo::platform::http {

UrlParts SplitUrl(std::string_view url) {
  UrlParts parts;
  std::string_view rest = url;
  const auto schemeEnd = rest.find("://");
  if (schemeEnd == std::string_view::npos) {
    parts.prot = "http";
  } else {
    parts.prot = std::string(rest.substr(0, schemeEnd));
    rest.remove_prefix(schemeEnd + 3);
  }
  const std::string upper = UpperAscii(parts.prot);
  parts.port = upper == "HTTPS" ? "443" : upper == "FTP" ? "21" : "80";

  // User information before the host ("user:pass@") never reaches the request line.
  const auto firstSlash = rest.find('/');
  // Only an '@' before the first slash counts as user information; rfind takes the last one, so a
  // password that itself holds an '@' is skipped whole.
  const auto at = rest.substr(0, firstSlash).rfind('@');
  if (at != std::string_view::npos) rest.remove_prefix(at + 1);

  const auto hostEnd = rest.find('/');
  std::string_view hostPart = rest.substr(0, hostEnd);
  parts.uri = "/";
  // The slash after the host is replaced by the leading "/", so "h/a?b" gives "/a?b" and a bare
  // "h" gives "/".
  if (hostEnd != std::string_view::npos) parts.uri += std::string(rest.substr(hostEnd + 1));

  if (!hostPart.empty() && hostPart.front() == '[') {
    const auto close = hostPart.find(']');
    if (close != std::string_view::npos) {
      parts.host = std::string(hostPart.substr(0, close + 1));
      std::string_view after = hostPart.substr(close + 1);
      // A port is taken only when at least one character follows the colon: "[::1]:8443" gives
      // host "[::1]" and port "8443", while "[::1]:" keeps the scheme's default.
      if (after.size() > 1 && after.front() == ':') parts.port = std::string(after.substr(1));
    } else {
      parts.host = std::string(hostPart);
    }
  } else {
    const auto colon = hostPart.find(':');
    if (colon != std::string_view::npos) {
      parts.host = std::string(hostPart.substr(0, colon));
      parts.port = std::string(hostPart.substr(colon + 1));
    } else {
      parts.host = std::string(hostPart);
    }
  }
  if (parts.host.empty()) parts.host = "localhost";
  return parts;
}

bool IsSecureScheme(std::string_view prot) { return UpperAscii(prot) == "HTTPS"; }

int PortNumber(std::string_view port, std::string_view prot) {
  const auto value = TryParseInt(port);
  if (!value || *value <= 0 || *value > 65535) return IsSecureScheme(prot) ? 443 : 80;
  return static_cast<int>(*value);
}

}  // namespace quenlo::platform::http
