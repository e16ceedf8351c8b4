/*
 * One GTIN consult as a set of hooks for the base web service. Clear resets the reply fields and
 * sets the status, layout and file names. DefinirURL, DefinirServicoEAction and DefinirDadosMsg
 * fill the address, action and request message. TratarResposta takes the SOAP result out of the
 * reply, parses retConsGTIN and copies its fields only once every check passes. GerarMensagemLog
 * and GerarPrefixoNomeArquivo supply the log text and the prefix of saved file names.
 */
#include "services/gtin/gtin_consulta.h"

#include "platform/text/ascii.h"
#include "platform/text/number.h"
#include "services/gtin/conteudo_elemento.h"
#include "services/gtin/consultar_gtin.h"
#include "services/gtin/fisc_gtin.h"
#include "services/gtin/fisc_gtin_exception.h"
#include "services/gtin/ret_consultar_gtin.h"

namespace quenlo {
namespace {

constexpr const char* kRespostaIlegivel =
    "Resposta inválida do serviço de consulta GTIN: o retorno (retConsGTIN) está ausente ou ilegível.";

// Example: "1234" becomes "00001234", and a longer code keeps only its first eight characters.
std::string NCMComOitoDigitos(const std::string& ncm) {
  if (ncm.size() >= 8) return ncm.substr(0, 8);
  return std::string(8 - ncm.size(), '0') + ncm;
}

// A reply declaring its own document type may define entities; the service
// sends none, so such a reply is refused rather than half read.
bool DeclaraTipoDeDocumento(const std::string& xml) {
  // Upper-cased first, so "<!doctype" and "<!entity" are caught as well.
  const std::string maiusculo = platform::UpperAscii(xml);
  return maiusculo.find("<!DOCTYPE") != std::string::npos || maiusculo.find("<!ENTITY") != std::string::npos;
}

}  // namespace

void TGTINConsulta::SetGTIN(const std::string& valor) {
  // Only the digits are stored. A value equal to the stored digits is skipped, since it would give
  // the same result.
  if (valor != FGTIN) FGTIN = platform::OnlyDigits(valor);
}

void TGTINConsulta::Clear() {
  TGTINWebService::Clear();
  FPStatus = stGTINConsulta;
  FPLayout = LayGTINConsulta;
  // Names used for the saved request and reply files.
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
  // Environment and state are taken again from the configuration on every Clear.
  FTpAmb = FPConfiguracoes.WebServices().Ambiente();
  FUF = FPConfiguracoes.WebServices().UF();
}

void TGTINConsulta::DefinirServicoEAction() {
  // The service ends in "ccgConsGtin" and the action appends "/ccgConsGTIN"; the two differ in
  // case.
  FPServico = GerarUrlWsdl() + "ccgConsGtin";
  FPSoapAction = FPServico + "/ccgConsGTIN";
}

void TGTINConsulta::DefinirURL() {
  const TWebServicesConf& ws = FPConfiguracoes.WebServices();
  FUF = ws.UF();
  // Starts from the configured VersaoDF (ve100 gives 1.00); the parameters lookup may replace it
  // with the listed version.
  double versao = VersaoGTINToDbl(ConfiguracoesGTIN().Geral().VersaoDF());
  FPURL.clear();
  FPGTIN.LerServicoDeParams(FPGTIN.GetNomeModeloDFe(), FUF, ws.Ambiente(),
                            LayOutGTINToServico(FPLayout), versao, FPURL);
  // Two decimals with '.', so the request's versao attribute reads "1.00".
  FPVersaoServico = platform::FormatFixed(versao, 2, '.');
}

void TGTINConsulta::DefinirDadosMsg() {
  TConsultarGTIN consulta;
  consulta.GTIN = FGTIN;
  consulta.versao = FPVersaoServico;
  FPDadosMsg = consulta.GerarXML();
}

bool TGTINConsulta::TratarResposta() {
  // The content of the SOAP response element; when it is missing this is empty, the read below
  // fails and the call raises.
  FPRetWS = ConteudoDoElemento(FPRetornoWS, "ccgConsGTINResponse");

  TRetConsultarGTIN retorno;
  // XmlDaResposta copes with a result sent escaped as text as well as one sent as markup.
  retorno.XmlRetorno = XmlDaResposta(FPRetWS);
  // Without a readable reply the fields stay cleared and the call fails, so
  // nobody stores an empty answer over good data.
  if (DeclaraTipoDeDocumento(FPRetornoWS) || DeclaraTipoDeDocumento(retorno.XmlRetorno) || !retorno.LerXml() ||
      !retorno.encontrado || retorno.cStat <= 0)
    throw EFiscGTINException(kRespostaIlegivel);

  // The fields are assigned only here, after every check has passed, so a refused reply leaves the
  // values set by Clear.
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

// Saved files are prefixed with the GTIN, which holds digits only since SetGTIN.
std::string TGTINConsulta::GerarPrefixoNomeArquivo() { return platform::Trim(FGTIN); }

}  // namespace quenlo
