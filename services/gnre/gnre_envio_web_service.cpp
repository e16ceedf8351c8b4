/*
 * Sends a message built by the caller to the caller's URL and SOAP action through the shared
 * web-service steps, and keeps the SOAP body of the reply as text. The message's "versao"
 * attribute is read when the payload is set and is then written into the SOAP versaoDados header.
 */
#include "services/gnre/gnre_envio_web_service.h"

#include "dfe/xml/leitor.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/resposta_gnre.h"

namespace quenlo {

TGNREEnvioWebService::TGNREEnvioWebService(TFiscGNRE& owner) : TGNREWebService(owner) {}

void TGNREEnvioWebService::Clear() {
  TGNREWebService::Clear();
  FPStatus = stEnvioWebService;
  FVersao.clear();
}

void TGNREEnvioWebService::DefinirURL() { FPURL = URLEnvio; }

void TGNREEnvioWebService::DefinirServicoEAction() {
  // The caller's SOAP action is the action and the service namespace.
  FPSoapAction = SoapActionEnvio;
  FPServico = FPSoapAction;
}

void TGNREEnvioWebService::DefinirDadosMsg() {
  TLeitor leitor;
  leitor.Arquivo = XMLEnvio;
  leitor.Grupo = XMLEnvio;
  // GerarVersaoDadosSoap only echoes FVersao, so it gives an empty version unless this step ran
  // first. Clear empties it again.
  FVersao = leitor.rAtributo("versao").AsString();
  FPDadosMsg = XMLEnvio;
}

bool TGNREEnvioWebService::TratarResposta() {
  FPRetWS = TextoUtf8(ExtrairConteudoElemento(FPRetornoWS, "Body"));
  return true;
}

std::string TGNREEnvioWebService::GerarMensagemErro(const std::exception&) {
  return "WebService: " + FPServico + "\r\n" + "- Inativo ou Inoperante tente novamente.";
}

std::string TGNREEnvioWebService::GerarVersaoDadosSoap() {
  return "<versaoDados>" + FVersao + "</versaoDados>";
}

}  // namespace quenlo
