#pragma once
// TGNREEnvioWebService: sends a caller-made GNRE message to a given URL with
// a given SOAP action and keeps the reply's SOAP body.
#include <string>

#include "services/gnre/gnre_web_service.h"

namespace quenlo {

class TGNREEnvioWebService : public TGNREWebService {
 public:
  explicit TGNREEnvioWebService(TFiscGNRE& owner);

  std::string ClassName() const override { return "TGNREEnvioWebService"; }
  void Clear() override;

  std::string XMLEnvio;
  std::string URLEnvio;
  std::string SoapActionEnvio;
  // The message's version (its first "versao" attribute).
  const std::string& Versao() const { return FVersao; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMensagemErro(const std::exception& e) override;
  std::string GerarVersaoDadosSoap() override;

 private:
  std::string FVersao;
};

}  // namespace quenlo
