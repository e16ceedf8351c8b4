/*
 * Sets up the GNRE SOAP services on top of the shared DFe web service. The constructor names the
 * header and body elements and the default layout. Clear resets the status and turns on the
 * certificate for HTTP. PrepararServico and EncerrarServico copy the service status into the
 * component and then set it back to idle. Endpoints and data versions come from the component's
 * params lookup, either by the service's own layout (DefinirURL) or by the fixed model and state
 * (DefinirURLGNRE).
 */
#include "services/gnre/gnre_web_service.h"

#include "dfe/enum_conversion.h"

#include "platform/text/number.h"
#include "services/gnre/fisc_gnre.h"

namespace quenlo {

TGNREWebService::TGNREWebService(TFiscGNRE& owner) : TDFeWebService(owner), FPFiscGNRE(owner) {
  FPHeaderElement = "gnreCabecMsg";
  FPBodyElement = "gnreDadosMsg";
  FPLayout = LayGNRERecepcao;
}

TConfiguracoesGNRE& TGNREWebService::ConfiguracoesGNRE() const { return FPFiscGNRE.Configuracoes(); }

void TGNREWebService::Clear() {
  TDFeWebService::Clear();
  FPStatus = stGNREIdle;
  FPDFeOwner.SSL().SetUseCertificateHTTP(true);
}

void TGNREWebService::PrepararServico() {
  TDFeWebService::PrepararServico();
  FPFiscGNRE.SetStatus(FPStatus);
}

void TGNREWebService::DefinirURL() {
  double versao = 0;
  FPURL.clear();
  FPFiscGNRE.LerServicoDeParams(FPLayout, versao, FPURL);
  FPVersaoServico = FormatarVersaoGNRE(versao);
}

void TGNREWebService::DefinirURLGNRE(TLayOutGNRE layout, TFiscTipoAmbiente& ambiente) {
  TConfiguracoesGNRE& cfg = ConfiguracoesGNRE();
  ambiente = cfg.WebServices().Ambiente();
  double versao = VersaoGNREToDbl(cfg.Geral().VersaoDF());
  FPURL.clear();
  FPFiscGNRE.TFiscDFe::LerServicoDeParams("GNRE", "PE", ambiente, LayOutToServico(layout), versao,
                                          FPURL);
  FPVersaoServico = FormatarVersaoGNRE(versao);
}

void TGNREWebService::EncerrarServico() { FPFiscGNRE.SetStatus(stGNREIdle); }

std::string TGNREWebService::GerarUrlWsdl() { return FPFiscGNRE.GetNameSpaceURI() + "/webservice/"; }

std::string TGNREWebService::MensagemLogStatus(TFiscTipoAmbiente ambiente, int codigo,
                                               const std::string& descricao) {
  return "Ambiente: " + AmbienteParaCodigo(ambiente) + " \r\n" + "Status Código: " + std::to_string(codigo) +
         " \r\n" + "Status Descrição: " + descricao + " \r\n";
}

std::string TGNREWebService::GerarVersaoDadosSoap() {
  // When no version was stored by the URL lookup, it is read from the params by layout and kept in
  // FPVersaoServico for later calls.
  if (FPVersaoServico.empty()) FPVersaoServico = FPFiscGNRE.LerVersaoDeParams(FPLayout);
  return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
}

}  // namespace quenlo
