/*
 * Makes one REST exchange. EnviaRest copies a RequisicaoRest into the platform's exchange request
 * and returns the status, the reason phrase and the raw body. Only a failure of the exchange
 * itself throws ERestTransporte. TextoUtf8 turns any reply bytes into UTF-8 text.
 */
#include "app/rest/envio_rest.h"

#include "platform/http/error_codes.h"
#include "platform/text/cp1252.h"

namespace quenlo {

namespace {

// "HTTP/1.1 401 Unauthorized" -> "Unauthorized".
std::string TextoDoStatus(const std::vector<std::string>& linhas) {
  // A missing status line, or one with fewer than two blanks, gives an empty phrase.
  if (linhas.empty()) return "";
  const std::string& linha = linhas.front();
  const std::size_t primeiro = linha.find(' ');
  if (primeiro == std::string::npos) return "";
  const std::size_t segundo = linha.find(' ', primeiro + 1);
  if (segundo == std::string::npos) return "";
  // Everything after the second blank is kept, so a multi-word phrase such as "Not Found" stays
  // whole.
  return linha.substr(segundo + 1);
}

}  // namespace

RespostaRest EnviaRest(const RequisicaoRest& requisicao) {
  platform::http::ExchangeRequest pedido;
  pedido.url = requisicao.url;
  pedido.method = requisicao.metodo;
  pedido.headerLines = requisicao.cabecalhos;
  pedido.body = requisicao.corpo;
  pedido.certificate = requisicao.certificado;
  pedido.tlsMin = requisicao.tlsMinimo;
  pedido.tlsMax = requisicao.tlsMaximo;

  RespostaRest resposta;
  platform::http::Exchange troca;
  // Each call performs its exchange on its own Exchange object.
  const platform::http::ExchangeResult resultado = troca.Perform(pedido, resposta.corpo);
  if (!resultado.Ok()) throw ERestTransporte(platform::http::WinInetFailureText(resultado));
  // Any status, 4xx and 5xx included, is returned for the caller to judge.
  resposta.status = resultado.status;
  resposta.statusTexto = TextoDoStatus(resultado.headerLines);
  return resposta;
}

std::string TextoUtf8(const std::string& bytes) {
  std::string texto;
  texto.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Each character read is re-encoded, so, as the header describes, a byte that starts no valid
    // sequence comes out as its Latin-1 character in UTF-8.
    platform::AppendUtf8(texto, platform::Utf8Next(bytes, pos));
  }
  return texto;
}

}  // namespace quenlo
