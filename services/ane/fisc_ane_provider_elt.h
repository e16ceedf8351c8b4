#pragma once
// TFiscANeProviderELT: endorsement with insurer ELT, a file upload over
// SOAP 1.1 answered by one result element. ELT offers no consult.
#include <memory>
#include <string>

#include "services/ane/fisc_ane_provider_proprio.h"

namespace quenlo {

class TFiscANeProviderELT : public TFiscANeProviderProprio {
 public:
  using TFiscANeProviderProprio::TFiscANeProviderProprio;

 protected:
  void DefinirPadroes() override;
  std::unique_ptr<TFiscANeWebservice> CriarCliente(TMetodo metodo) override;
  void MontarEnvio(TANeWebserviceResponse& response) override;
  void LerRetornoEnvio(TANeWebserviceResponse& response) override;
  void LerMensagens(const TFiscXmlNode* noRetorno, TANeWebserviceResponse& response,
                    const std::string& tagLista, const std::string& tagItem) override;

 private:
  std::string FDocumento;  // the XML of the document being sent
};

}  // namespace quenlo
