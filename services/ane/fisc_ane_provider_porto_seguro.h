#pragma once
// TFiscANeProviderPortoSeguro: endorsement with insurer Porto Seguro, a REST
// service: the send posts the file-upload body, the consult asks for a
// document key with a GET and keeps the reply as it came.
#include <memory>
#include <string>

#include "services/ane/fisc_ane_provider_proprio.h"

namespace quenlo {

class TFiscANeProviderPortoSeguro : public TFiscANeProviderProprio {
 public:
  using TFiscANeProviderProprio::TFiscANeProviderProprio;

  // Appended to the endpoint by the next client ("" to send, the key query
  // to consult).
  const std::string& Path() const { return FpPath; }
  // HTTP method of the next client.
  const std::string& Method() const { return FpMethod; }

 protected:
  void DefinirPadroes() override;
  std::unique_ptr<TFiscANeWebservice> CriarCliente(TMetodo metodo) override;
  void MontarEnvio(TANeWebserviceResponse& response) override;
  void LerRetornoEnvio(TANeWebserviceResponse& response) override;
  // An empty key records X126; otherwise the key query and a GET.
  void MontarConsulta(TANeWebserviceResponse& response) override;
  void LerMensagens(const TFiscXmlNode* noRetorno, TANeWebserviceResponse& response,
                    const std::string& tagLista, const std::string& tagItem) override;

 private:
  std::string FpPath;
  std::string FpMethod;
  std::string FDocumento;  // the XML of the document being sent
};

}  // namespace quenlo
