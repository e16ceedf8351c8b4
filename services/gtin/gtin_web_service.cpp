/*
 * Shared behaviour of the GTIN services. Clear turns on the certificate for HTTP, and
 * PrepararServico and EncerrarServico copy the run's status to the component and back to idle.
 * DefinirURL reads the URL and version through the component's parameter lookup, and
 * MontarEnvelopeSoap builds an envelope with no header.
 */
#include "services/gtin/gtin_web_service.h"

#include "services/gtin/fisc_gtin.h"
#include "platform/text/number.h"

namespace quenlo {

TGTINWebService::TGTINWebService(TFiscGTIN& owner) : TDFeWebService(owner), FPGTIN(owner) {
  FPHeaderElement.clear();
  // Every GTIN service wraps its message in this fixed body element.
  FPBodyElement = "ccgConsGTIN";
}

TConfiguracoesGTIN& TGTINWebService::ConfiguracoesGTIN() const {
  return static_cast<TConfiguracoesGTIN&>(FPConfiguracoes);
}

void TGTINWebService::Clear() {
  TDFeWebService::Clear();
  FPStatus = stGTINIdle;
  FPGTIN.SSL().SetUseCertificateHTTP(true);
}

void TGTINWebService::PrepararServico() {
  TDFeWebService::PrepararServico();
  // Runs after the base preparation, so while the service runs the component shows the service's
  // status.
  FPGTIN.SetStatus(FPStatus);
}

void TGTINWebService::DefinirURL() {
  double versao = 0;
  FPGTIN.LerServicoDeParams(FPLayout, versao, FPURL);
  // Formatted with two decimals and '.', so 1 gives "1.00".
  FPVersaoServico = platform::FormatFixed(versao, 2, '.');
}

void TGTINWebService::MontarEnvelopeSoap() {
  const std::string& p = FPSoapVersion;
  // Example with prefix "soap": <soap:Envelope ...><soap:Body><ccgConsGTIN
  // xmlns="service"><nfeDadosMsg>message</nfeDadosMsg></ccgConsGTIN></soap:Body></soap:Envelope>,
  // with the message inserted unescaped.
  FPEnvelopeSoap = "<" + p + ":Envelope " + FPSoapEnvelopeAtributtes + ">" + "<" + p + ":Body>" +
                   "<" + FPBodyElement + " xmlns=\"" + FPServico + "\">" + "<nfeDadosMsg>" +
                   FPDadosMsg + "</nfeDadosMsg>" + "</" + FPBodyElement + ">" + "</" + p +
                   ":Body>" + "</" + p + ":Envelope>";
}

void TGTINWebService::EncerrarServico() { FPGTIN.SetStatus(stGTINIdle); }

}  // namespace quenlo
