/*
 * Two helpers shared by insurer providers: the starting schema settings, and endpoint lookup that
 * raises a framework exception in place of an empty URL.
 */
#include "services/ane/fisc_ane_provider_comum.h"

#include "dfe/exceptions.h"

namespace quenlo {

void DefinirPadroesSeguradora(TConfigSchemas& schemas) {
  schemas.Enviar = "ANe.xsd";
  schemas.Consultar = kSemSchema;
  schemas.Validar = false;
}

std::string UrlObrigatoria(TFiscANeProvider& provider, TMetodo metodo) {
  std::string url = provider.ObterURL(metodo);
  // The message is chosen from ConfigGeral().Ambiente, while ObterURL picks the endpoint from
  // environment code 2.
  if (url.empty()) {
    throw EFiscDFeException(
        provider.ConfigGeral().Ambiente == taHomologacao
            ? "Não informado a URL de Homologação, favor entrar em contato com a Seguradora."
            : "Não informado a URL de Produção, favor entrar em contato com a Seguradora.");
  }
  return url;
}

}  // namespace quenlo
