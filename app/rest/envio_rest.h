#pragma once
// One JSON exchange with a REST service over HTTP(S) on the platform's HTTP
// core, as the CIOT clients make it: a fresh request per call, the body sent
// as given and the reply body returned whatever its status. Only a transport
// failure (no answer at all) raises.
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/http/exchange.h"

namespace quenlo {

// The request never got a whole answer (connection, TLS, time-out, a reply
// beyond the size limit...). The message is the transport's code and text
// ("Erro: 12029 - ...") followed by the HTTP library's detail.
class ERestTransporte : public platform::Exception {
 public:
  using Exception::Exception;
};

struct RequisicaoRest {
  std::string url;
  std::string metodo = "POST";
  std::vector<std::string> cabecalhos;  // "Name: value", in order
  std::string corpo;
  platform::http::ClientCertificate certificado;  // empty: none presented
  platform::http::TlsVersion tlsMinimo = platform::http::TlsVersion::Default;
  platform::http::TlsVersion tlsMaximo = platform::http::TlsVersion::Default;
};

struct RespostaRest {
  int status = 0;
  std::string statusTexto;  // reason phrase of the status line ("Unauthorized")
  std::string corpo;        // bytes as received
};

RespostaRest EnviaRest(const RequisicaoRest& requisicao);

// The bytes as valid UTF-8 text: a byte that starts no valid sequence is
// read as the Latin-1 character of that value, so a reply in another
// encoding can still be parsed, shown and logged.
std::string TextoUtf8(const std::string& bytes);

}  // namespace quenlo
