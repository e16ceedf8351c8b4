/*
 * Implements the Porto Seguro provider, whose send and consult share one client built from state
 * the builders leave behind. MontarEnvio stores the document, clears the path and picks POST.
 * MontarConsulta puts the percent-encoded key query in FpPath and picks GET. CriarCliente then
 * appends FpPath to the required endpoint, so a builder has to run before each client is created.
 */
#include "services/ane/fisc_ane_provider_porto_seguro.h"

#include "services/ane/envio_arquivo_ane.h"
#include "services/ane/fisc_ane.h"
#include "services/ane/fisc_ane_provider_comum.h"
#include "services/ane/fisc_ane_webservice_porto_seguro.h"

namespace quenlo {

namespace {

// The key as a query value: anything but letters, digits and "-._~" is
// percent-encoded, so a key can't add parameters or end the query.
std::string ValorDeConsulta(const std::string& texto) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string resultado;
  for (const char c : texto) {
    // Unsigned, so bytes above 0x7F split into two hex digits in the range 0..15.
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~') {
      resultado += c;
    } else {
      resultado += '%';
      // Example: a space (0x20) becomes "%20", high nibble 2 then low nibble 0.
      resultado += kHex[u >> 4];
      resultado += kHex[u & 0x0F];
    }
  }
  return resultado;
}

}  // namespace

void TFiscANeProviderPortoSeguro::DefinirPadroes() {
  TFiscANeProviderProprio::DefinirPadroes();
  DefinirPadroesSeguradora(ConfigSchemas());
}

std::unique_ptr<TFiscANeWebservice> TFiscANeProviderPortoSeguro::CriarCliente(TMetodo metodo) {
  const std::string url = UrlObrigatoria(*this, metodo) + FpPath;
  auto cliente = std::make_unique<TFiscANeWebservicePortoSeguro>(FiscANe(), FpMethod, url, metodo,
                                                                 "application/json");
  cliente->SetDocumento(FDocumento);
  return cliente;
}

void TFiscANeProviderPortoSeguro::MontarEnvio(TANeWebserviceResponse& response) {
  FDocumento = MontarEnvioArquivo(*this, response);
  // Clears a key query left by an earlier consult, so the send goes to the bare endpoint.
  FpPath.clear();
  FpMethod = "POST";
}

void TFiscANeProviderPortoSeguro::LerMensagens(const TFiscXmlNode* noRetorno,
                                               TANeWebserviceResponse& response,
                                               const std::string&, const std::string&) {
  LerMensagensArquivo(noRetorno, response);
}

void TFiscANeProviderPortoSeguro::LerRetornoEnvio(TANeWebserviceResponse& response) {
  LerRetornoArquivo(response, [&](const TFiscXmlNode* raiz) {
    LerMensagens(raiz, response, "Codigo", "Resultado");
  });
}

void TFiscANeProviderPortoSeguro::MontarConsulta(TANeWebserviceResponse& response) {
  const std::string& chave = ConsultarResponse().Chave;
  // With no key, neither path nor method is changed; only the error is recorded.
  if (chave.empty()) {
    response.AdicionarErro(kCodChaveNaoInformada, kMsgChaveNaoInformada);
    return;
  }
  // Example: key "AB 1" gives "?out=json&download=1&chave[]=AB%201".
  FpPath = "?out=json&download=1&chave[]=" + ValorDeConsulta(chave);
  // The query is kept as the request file of the consult response.
  response.ArquivoEnvio = FpPath;
  FpMethod = "GET";
}

}  // namespace quenlo
