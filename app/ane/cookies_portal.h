#pragma once
// The cookie store of the portal client: cookies set by replies, in the
// order they arrived (a later cookie of the same name replaces the value in
// place), and the "Cookie" header they give for a request.
#include <string>
#include <vector>

namespace quenlo {

struct TCookiePortal {
  std::string nome;
  std::string valor;
  std::string texto;   // name=value and attributes, as the server sent it
  std::string origem;  // scheme://host[:port] it was received from or added for
};

class TCookiesPortal {
 public:
  // Every "Set-Cookie:" line of a reply's raw header lines.
  void AddRespostaHeaders(const std::vector<std::string>& headerLines, const std::string& origem);
  // A cookie text ("name=value; attributes") as if `origem` had set it.
  void AddServerCookie(const std::string& texto, const std::string& origem);

  bool Vazio() const { return cookies_.empty(); }
  // Nullptr when the store is empty.
  const TCookiePortal* Primeiro() const { return cookies_.empty() ? nullptr : &cookies_.front(); }
  // "name=value; name2=value2" of the cookies of `origem`; empty for none.
  std::string HeaderCookie(const std::string& origem) const;

 private:
  std::vector<TCookiePortal> cookies_;
};

// scheme://host[:port] of a URL, without path.
std::string OrigemDaUrl(const std::string& url);

}  // namespace quenlo
