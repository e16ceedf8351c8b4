/*
 * Performs GET requests that follow redirects hop by hop, keeping the body in memory or streaming
 * it to a caller's sink. SegueRedirecionamentos forces GET with no body and presents the client
 * certificate only to the first URL's origin. It spreads the request's total time-out over all
 * hops. It stops at a reply that isn't a redirect, at a failure, at a missing Location or at the
 * hop limit. TextoStatus supplies the status text for error messages, and AgenteDoPrograma
 * supplies the User-Agent.
 */
#include "app/rest/http_get.h"

#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/http/url.h"
#include "platform/text/ascii.h"

namespace quenlo {
namespace {

namespace http = platform::http;

bool Redirecionamento(int status) {
  // Only these codes are followed; any other status, 300 and 304 included, is returned as it is.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string Cabecalho(const http::ExchangeResult& resultado, std::string_view nome) {
  // The loop starts at 1 to skip the status line. Header names are compared ignoring case, and the
  // first match wins.
  for (std::size_t i = 1; i < resultado.headerLines.size(); ++i) {
    const std::string_view linha = resultado.headerLines[i];
    const auto doisPontos = linha.find(':');
    if (doisPontos == std::string_view::npos) continue;
    if (platform::EqualsIgnoreCase(platform::Trim(linha.substr(0, doisPontos)), nome))
      return platform::Trim(linha.substr(doisPontos + 1));
  }
  return {};
}

// A Location is absolute, a path on the same server, or relative to the
// current path.
std::string Destino(const std::string& atual, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const http::UrlParts partes = http::SplitUrl(atual);
  const std::string servidor = partes.prot + "://" + partes.host + ":" + partes.port;
  if (location.front() == '/') return servidor + location;
  // The query is cut off before the folder is taken, so a '/' inside the query can't shift the
  // base.
  const std::string caminho = partes.uri.substr(0, partes.uri.find('?'));
  return servidor + caminho.substr(0, caminho.rfind('/') + 1) + location;
}

// Scheme, host and port, the party a certificate is presented to.
std::string Origem(const std::string& url) {
  const http::UrlParts partes = http::SplitUrl(url);
  // Scheme and host are lower-cased and the port is turned into a number, so differences in case
  // don't create a new origin.
  return platform::LowerAscii(partes.prot) + "://" + platform::LowerAscii(partes.host) + ":" +
         std::to_string(http::PortNumber(partes.port, partes.prot));
}

http::ExchangeResult Falha(http::FailureKind tipo, std::string detalhe) {
  http::ExchangeResult resultado;
  resultado.failure = tipo;
  // The failure is marked at the send stage, because no request went out.
  resultado.stage = http::FailureStage::Send;
  resultado.detail = std::move(detalhe);
  return resultado;
}

// The redirect loop; `recebe(pedido, corpo)` runs one hop.
template <typename Salto>
http::ExchangeResult SegueRedirecionamentos(http::ExchangeRequest pedido, std::string& corpo, Salto salto) {
  using Relogio = std::chrono::steady_clock;
  // Every hop is a GET with no body, whatever method and body the caller set.
  pedido.method = "GET";
  pedido.body.clear();
  const std::string origem = Origem(pedido.url);
  const http::ClientCertificate certificado = pedido.certificate;
  const std::int64_t limiteTotal = pedido.totalTimeoutMs;
  const auto inicio = Relogio::now();
  for (int numero = 0;; ++numero) {
    // The body of a redirect reply is discarded before the next hop, so only the final body
    // remains.
    corpo.clear();
    // A redirect to another scheme, host or port gets no certificate. A redirect back to the first
    // origin gets the certificate again.
    pedido.certificate = Origem(pedido.url) == origem ? certificado : http::ClientCertificate{};
    if (limiteTotal > 0) {
      const auto decorrido =
          std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
      if (decorrido >= limiteTotal)
        return Falha(http::FailureKind::Timeout, "tempo total de " + std::to_string(limiteTotal) + " ms esgotado");
      // For example, with a limit of 10,000 ms and 3,500 ms used by earlier hops, this hop gets
      // 6,500 ms.
      pedido.totalTimeoutMs = limiteTotal - decorrido;
    }
    http::ExchangeResult resultado = salto(pedido, corpo);
    // At hop number kMaximoRedirecionamentos, counted from 0, the redirect reply itself is
    // returned instead of being followed.
    if (!resultado.Ok() || !Redirecionamento(resultado.status) || numero == kMaximoRedirecionamentos)
      return resultado;
    const std::string location = Cabecalho(resultado, "Location");
    if (location.empty()) return resultado;
    pedido.url = Destino(pedido.url, location);
  }
}

const char* FraseStatusPadrao(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

}  // namespace

http::ExchangeResult HttpGet(http::ExchangeRequest pedido, std::string& corpo) {
  return SegueRedirecionamentos(std::move(pedido), corpo,
                                [](const http::ExchangeRequest& salto, std::string& recebido) {
                                  http::Exchange troca;
                                  return troca.Perform(salto, recebido);
                                });
}

http::ExchangeResult HttpGet(http::ExchangeRequest pedido, const DestinoResposta& destino) {
  std::string nada;
  // Each hop's body goes to destino.escreve, so recebido stays empty.
  return SegueRedirecionamentos(std::move(pedido), nada, [&](http::ExchangeRequest salto, std::string& recebido) {
    // inicia runs before every hop, so the destination is prepared again before each hop's body.
    // If it returns false, the request stops with a failure.
    if (destino.inicia && !destino.inicia()) return Falha(http::FailureKind::Other, "a resposta não pôde ser gravada");
    salto.bodySink = destino.escreve;
    http::Exchange troca;
    return troca.Perform(salto, recebido);
  });
}

std::string TextoStatus(const http::ExchangeResult& resultado) {
  if (!resultado.headerLines.empty()) {
    // "HTTP/1.1 401 Unauthorized": the phrase follows the code.
    const std::string_view linha = resultado.headerLines.front();
    const auto codigo = linha.find(' ');
    if (codigo != std::string_view::npos) {
      const auto frase = linha.find(' ', codigo + 1);
      if (frase != std::string_view::npos) {
        std::string texto = platform::Trim(linha.substr(frase + 1));
        if (!texto.empty()) return texto;
      }
    }
  }
  // A missing or empty phrase falls back to the standard phrase for common codes, otherwise to an
  // empty text. For example, "HTTP/2 404" gives "Not Found".
  return FraseStatusPadrao(resultado.status);
}

std::string AgenteDoPrograma() {
  std::error_code erro;
  // The agent is the file name of the running program taken from /proc/self/exe. When that can't
  // be read, the agent is "quenlo".
  const std::filesystem::path executavel = std::filesystem::read_symlink("/proc/self/exe", erro);
  return erro ? std::string("quenlo") : executavel.filename().string();
}

}  // namespace quenlo
