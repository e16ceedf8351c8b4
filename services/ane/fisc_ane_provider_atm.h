#pragma once
// TFiscANeProviderATM: endorsement with insurer ATM. The request carries the
// ATM credentials and the document's XML in CDATA (or, for the mail-back
// request, the mail's fields); the reply lists errors, notices, the
// endorsement (insurance data) or the MDF-e declaration.
#include <memory>
#include <string>

#include "services/ane/fisc_ane_provider_proprio.h"

namespace quenlo {

class TFiscANeProviderATM : public TFiscANeProviderProprio {
 public:
  using TFiscANeProviderProprio::TFiscANeProviderProprio;

  // The text without the first element `tag` (start tag without attributes
  // up to the following end tag); unchanged when there is none.
  static std::string RemoverGrupo(const std::string& texto, const std::string& tag);

 protected:
  void DefinirPadroes() override;
  std::unique_ptr<TFiscANeWebservice> CriarCliente(TMetodo metodo) override;
  void MontarEnvio(TANeWebserviceResponse& response) override;
  void LerRetornoEnvio(TANeWebserviceResponse& response) override;
  void LerMensagens(const TFiscXmlNode* noRetorno, TANeWebserviceResponse& response,
                    const std::string& tagLista, const std::string& tagItem) override;
};

}  // namespace quenlo
