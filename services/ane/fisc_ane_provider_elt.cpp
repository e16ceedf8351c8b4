/*
 * Implements the ELT provider through the shared file-upload helpers. MontarEnvio builds the
 * document into FDocumento. CriarCliente passes FDocumento to an ELT client that posts text/xml to
 * the endpoint the method requires. LerRetornoEnvio reads the reply messages through
 * LerMensagensArquivo. MontarEnvio has to run before CriarCliente, or the client gets the previous
 * or empty document.
 */
#include "services/ane/fisc_ane_provider_elt.h"

#include "services/ane/envio_arquivo_ane.h"
#include "services/ane/fisc_ane_provider_comum.h"
#include "services/ane/fisc_ane_webservice_elt.h"

namespace quenlo {

void TFiscANeProviderELT::DefinirPadroes() {
  TFiscANeProviderProprio::DefinirPadroes();
  // The base defaults are set first, then the insurer's schema defaults are applied on top of
  // them.
  DefinirPadroesSeguradora(ConfigSchemas());
}

std::unique_ptr<TFiscANeWebservice> TFiscANeProviderELT::CriarCliente(TMetodo metodo) {
  auto cliente = std::make_unique<TFiscANeWebserviceELT>(
      FiscANe(), "POST", UrlObrigatoria(*this, metodo), metodo, "text/xml");
  cliente->SetDocumento(FDocumento);
  return cliente;
}

void TFiscANeProviderELT::MontarEnvio(TANeWebserviceResponse& response) {
  FDocumento = MontarEnvioArquivo(*this, response);
}

void TFiscANeProviderELT::LerMensagens(const TFiscXmlNode* noRetorno,
                                       TANeWebserviceResponse& response, const std::string&,
                                       const std::string&) {
  LerMensagensArquivo(noRetorno, response);
}

void TFiscANeProviderELT::LerRetornoEnvio(TANeWebserviceResponse& response) {
  LerRetornoArquivo(response, [&](const TFiscXmlNode* raiz) {
    LerMensagens(raiz, response, "Codigo", "Resultado");
  });
}

}  // namespace quenlo
