#include "services/gtin/gtin_consulta.h"

#include <cstdio>

#include "dfe/xml/leitor.h"
#include "dfe/xml/xml_document.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"
#include "services/gtin/conteudo_elemento.h"
#include "services/gtin/consultar_gtin.h"
#include "services/gtin/fisc_gtin.h"
#include "services/gtin/ret_consultar_gtin.h"

namespace quenlo {
namespace {

std::string SubstituirTodos(std::string texto, std::string_view de, std::string_view para) {
  for (std::size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
    texto.replace(p, de.size(), para);
  return texto;
}

bool XmlBemFormado(const std::string& xml) {
  try {
    TFiscXmlDocument documento;
    documento.LoadFromXml(xml);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The reply as the reader takes it: references decoded (the service may
// send the result escaped as text) and every ampersand escaped again, so a
// raw "&" in a description reads intact. When that does not parse (a
// description with an escaped "<"), the content as it came is read instead.
std::string XmlDoRetorno(const std::string& conteudo) {
  std::string decodificado = SubstituirTodos(DecodificarEntidades(conteudo), "&", "&amp;");
  if (XmlBemFormado(decodificado) || !XmlBemFormado(conteudo)) return decodificado;
  return conteudo;
}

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
  FPGTIN.TFiscDFe::LerServicoDeParams(FPGTIN.GetNomeModeloDFe(), FUF, ws.Ambiente(),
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
  retorno.XmlRetorno = XmlDoRetorno(FPRetWS);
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
