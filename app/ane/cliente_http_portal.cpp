/*
 * Sends one multipart POST per call through platform::http::Exchange. When cookies are allowed, it
 * attaches the stored cookies for the URL's origin and records the reply's Set-Cookie lines under
 * that origin.
 */
#include "app/ane/cliente_http_portal.h"

#include "platform/error.h"
#include "platform/http/exchange.h"

namespace quenlo {

std::string TClienteHttpPortal::Post(const std::string& url, const TFormularioMultipart& formulario) {
  platform::http::ExchangeRequest pedido;
  pedido.url = url;
  pedido.method = "POST";
  pedido.body = formulario.Corpo();
  pedido.headerLines.push_back("Content-Type: " + formulario.ContentType());
  const std::string origem = OrigemDaUrl(url);
  if (allowCookies_) {
    const std::string cookie = cookies_.HeaderCookie(origem);
    if (!cookie.empty()) pedido.headerLines.push_back("Cookie: " + cookie);
  }
  pedido.userAgent = "Mozilla/3.0 (compatible; Quenlo)";
  pedido.connectTimeoutMs = 30000;
  pedido.idleTimeoutMs = 60000;

  platform::http::Exchange troca;
  std::string resposta;
  const platform::http::ExchangeResult resultado = troca.Perform(pedido, resposta);
  if (!resultado.Ok()) throw platform::Exception("Falha na comunicação com " + url + ": " + resultado.detail);
  // Cookies are recorded before the status check, so a reply with status 400 or above still leaves
  // its cookies in the store even though the call then raises.
  if (allowCookies_) cookies_.AddRespostaHeaders(resultado.headerLines, origem);
  if (resultado.status >= 400)
    throw platform::Exception("HTTP/1.1 " + std::to_string(resultado.status) + " em " + url);
  return resposta;
}

}  // namespace quenlo
