#include "services/gtin/gtin_consulta.h"

#include "platform/text/ascii.h"
#include "platform/text/number.h"
#include "services/gtin/conteudo_elemento.h"
#include "services/gtin/consultar_gtin.h"
#include "services/gtin/fisc_gtin.h"
#include "services/gtin/ret_consultar_gtin.h"

namespace quenlo {
namespace {

std::string NCMComOitoDigitos(const std::string& ncm) {
  if (ncm.empty()) return {};
  if (ncm.size() >= 8) return ncm.substr(0, 8);
  return std::string(8 - ncm.size(), '0') + ncm;
}

}  // namespace

void TGTINConsulta::SetGTIN(const std::string& valor) {
  if (valor != FGTIN) FGTIN = platform::OnlyDigits(valor);
}

void TGTINConsulta::Clear() {
  TGTINWebService::Clear();
  FPStatus = stGTINConsulta;
  FPLayout = LayGTINConsulta;
  FPArqEnv = "cons-gtin";
  FPArqResp = "gtin";
  FverAplic.clear();
  FxMotivo.clear();
  Fversao.clear();
  FxProd.clear();
  FNCM.clear();
  FCEST.clear();
  FcStat = 0;
  FdhResp = platform::DateTime();
  FtpGTIN = 0;
  FTpAmb = FPConfiguracoes.WebServices().Ambiente();
  FUF = FPConfiguracoes.WebServices().UF();
}

void TGTINConsulta::DefinirServicoEAction() {
  FPServico = GerarUrlWsdl() + "ccgConsGtin";
  FPSoapAction = FPServico + "/ccgConsGTIN";
}

void TGTINConsulta::DefinirURL() {
  const TWebServicesConf& ws = FPConfiguracoes.WebServices();
  FUF = ws.UF();
  double versao = VersaoGTINToDbl(ConfiguracoesGTIN().Geral().VersaoDF());
  FPURL.clear();
  FPGTIN.LerServicoDeParams(FPGTIN.GetNomeModeloDFe(), FUF, ws.Ambiente(),
                            LayOutGTINToServico(FPLayout), versao, FPURL);
  FPVersaoServico = platform::FormatFixed(versao, 2, '.');
}

void TGTINConsulta::DefinirDadosMsg() {
  TConsultarGTIN consulta;
  consulta.GTIN = FGTIN;
  consulta.versao = FPVersaoServico;
  FPDadosMsg = consulta.GerarXML();
}

bool TGTINConsulta::TratarResposta() {
  FPRetWS = ConteudoDoElemento(FPRetornoWS, "ccgConsGTINResponse");

  TRetConsultarGTIN retorno;
  retorno.XmlRetorno = XmlDaResposta(FPRetWS);
  retorno.LerXml();

  Fversao = retorno.versao;
  FverAplic = retorno.verAplic;
  FcStat = retorno.cStat;
  FxMotivo = retorno.xMotivo;
  FdhResp = retorno.dhResp;
  FtpGTIN = retorno.tpGTIN;
  FxProd = retorno.xProd;
  FCEST = retorno.CEST;
  FNCM = NCMComOitoDigitos(retorno.NCM);
  return true;
}

std::string TGTINConsulta::GerarMensagemLog() {
  return "Versão Layout: " + Fversao + " \r\n" +
         "GTIN: " + FGTIN + " \r\n" +
         "Versão Aplicativo: " + FverAplic + " \r\n" +
         "Status Código: " + std::to_string(FcStat) + " \r\n" +
         "Status Descrição: " + FxMotivo + " \r\n" +
         "Resposta: " + FdhResp.Format("dd/mm/yyyy hh:nn:ss") + " \r\n" +
         "Tipo GTIN: " + std::to_string(FtpGTIN) + " \r\n" +
         "Produto: " + FxProd + " \r\n" +
         "NCM: " + FNCM + " \r\n" +
         "CEST: " + FCEST + " \r\n";
}

std::string TGTINConsulta::GerarPrefixoNomeArquivo() { return platform::Trim(FGTIN); }

}  // namespace quenlo
