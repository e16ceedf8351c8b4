/*
 * Sends a message the caller has already built. The caller fills XMLEnvio, URLEnvio and
 * SoapActionEnvio, and the overrides use the URL and action as they are and send the message
 * unchanged. The message's versao attribute is read for the SOAP versaoDados element. The reply
 * kept is the SOAP body's content, with no field parsing.
 */
#include "services/gtin/gtin_envio_web_service.h"

#include "dfe/xml/leitor.h"
#include "services/gtin/conteudo_elemento.h"

namespace quenlo {

void TGTINEnvioWebService::Clear() {
  TGTINWebService::Clear();
  FPStatus = stGTINEnvioWebService;
  FVersao.clear();
}

void TGTINEnvioWebService::DefinirURL() { FPURL = URLEnvio; }

void TGTINEnvioWebService::DefinirServicoEAction() {
  // The caller's action is both the service namespace and the SOAP action.
  FPSoapAction = SoapActionEnvio;
  FPServico = FPSoapAction;
}

void TGTINEnvioWebService::DefinirDadosMsg() {
  TLeitor leitor;
  leitor.Arquivo = XMLEnvio;
  leitor.Grupo = XMLEnvio;
  // Read from the message's root element when the message is prepared; GerarVersaoDadosSoap then
  // sends it inside versaoDados.
  FVersao = leitor.rAtributo("versao").AsString();
  FPDadosMsg = XMLEnvio;
}

bool TGTINEnvioWebService::TratarResposta() {
  FPRetWS = ConteudoDoElemento(FPRetornoWS, "Body");
  // Always succeeds; an empty or missing Body just leaves FPRetWS empty.
  return true;
}

// The exception's text is not used; the message names only the service.
std::string TGTINEnvioWebService::GerarMensagemErro(const std::exception&) {
  return "WebService: " + FPServico + "\r\n" + "- Inativo ou Inoperante tente novamente.";
}

std::string TGTINEnvioWebService::GerarVersaoDadosSoap() {
  return "<versaoDados>" + FVersao + "</versaoDados>";
}

}  // namespace quenlo
