#pragma once
// TGTINEnvioWebService: sends any ready message to any GTIN address with a
// given SOAP action; the reply is the content of the SOAP body.
#include <exception>
#include <string>

#include "services/gtin/gtin_web_service.h"

namespace quenlo {

class TGTINEnvioWebService : public TGTINWebService {
 public:
  using TGTINWebService::TGTINWebService;
  std::string ClassName() const override { return "TGTINEnvioWebService"; }

  void Clear() override;

  std::string XMLEnvio;
  std::string URLEnvio;
  std::string SoapActionEnvio;
  // The "versao" attribute of XMLEnvio, read when the message is prepared.
  const std::string& Versao() const { return FVersao; }

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMensagemErro(const std::exception& e) override;
  std::string GerarVersaoDadosSoap() override;

 private:
  std::string FVersao;
};

}  // namespace quenlo
