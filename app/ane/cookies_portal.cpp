/*
 * Parses Set-Cookie lines into a flat list keyed by name and lowercased origin, and rebuilds the
 * Cookie request header from the entries of one origin. Attributes such as path or expiry are kept
 * only in the raw text and are never checked.
 */
#include "app/ane/cookies_portal.h"

#include "platform/text/ascii.h"

namespace quenlo {

namespace {

std::string Aparado(std::string texto) {
  // Leading blanks are only spaces and tabs, while trailing ones also include CR and LF left from
  // raw header lines; an all-blank text gives an empty string.
  const auto inicio = texto.find_first_not_of(" \t");
  if (inicio == std::string::npos) return {};
  const auto fim = texto.find_last_not_of(" \t\r\n");
  return texto.substr(inicio, fim - inicio + 1);
}

}  // namespace

std::string OrigemDaUrl(const std::string& url) {
  const auto esquema = url.find("://");
  if (esquema == std::string::npos) return url;
  const auto fim = url.find_first_of("/?#", esquema + 3);
  return platform::LowerAscii(url.substr(0, fim));
}

void TCookiesPortal::AddRespostaHeaders(const std::vector<std::string>& headerLines, const std::string& origem) {
  static constexpr std::string_view kSetCookie = "set-cookie:";
  for (const std::string& linha : headerLines)
    if (linha.size() > kSetCookie.size() && platform::LowerAscii(linha.substr(0, kSetCookie.size())) == kSetCookie)
      AddServerCookie(Aparado(linha.substr(kSetCookie.size())), origem);
}

void TCookiesPortal::AddServerCookie(const std::string& texto, const std::string& origem) {
  // Only the text before the first ';' gives the name and value; the whole trimmed text is kept as
  // the raw cookie.
  const std::string par = Aparado(texto.substr(0, texto.find(';')));
  const auto igual = par.find('=');
  if (igual == std::string::npos || igual == 0) return;  // not a cookie
  TCookiePortal cookie{Aparado(par.substr(0, igual)), Aparado(par.substr(igual + 1)), Aparado(texto),
                       platform::LowerAscii(origem)};
  for (TCookiePortal& existente : cookies_)
    if (existente.nome == cookie.nome && existente.origem == cookie.origem) {
      existente = std::move(cookie);
      return;
    }
  cookies_.push_back(std::move(cookie));
}

std::string TCookiesPortal::HeaderCookie(const std::string& origem) const {
  const std::string alvo = platform::LowerAscii(origem);
  std::string header;
  for (const TCookiePortal& cookie : cookies_) {
    if (cookie.origem != alvo) continue;
    if (!header.empty()) header += "; ";
    header += cookie.nome + "=" + cookie.valor;
  }
  return header;
}

}  // namespace quenlo
