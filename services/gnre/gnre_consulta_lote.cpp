/*
 * Implements the batch-result consult shared by its two subclasses. Clear resets the status, takes
 * the environment and state code from the configuration and replaces the result object.
 * DefinirDadosMsg builds the request from Ambiente and numeroRecibo. LerResultadoLote parses the
 * reply into the result object and copies its status fields back.
 */
#include "services/gnre/gnre_consulta_lote.h"

#include "dfe/xml/leitor.h"
#include "services/gnre/cons_res_lote_gnre.h"
#include "services/gnre/resposta_gnre.h"

namespace quenlo {

TGNREConsultaLote::TGNREConsultaLote(TFiscGNRE& owner, TGuias& guias)
    : TGNREWebService(owner), FGuias(guias), FGNRERetorno(std::make_unique<TTResultLote_GNRE>()) {}

void TGNREConsultaLote::Clear() {
  TGNREWebService::Clear();
  FPStatus = stGNRERetRecepcao;
  FPLayout = LayGNRERetRecepcao;
  FPArqEnv = "ped-rec";
  FPArqResp = "pro-rec";
  codigo = 0;
  descricao.clear();
  resultado.clear();
  protocolo.clear();
  Ambiente = ConfiguracoesGNRE().WebServices().Ambiente();
  FcUF = ConfiguracoesGNRE().WebServices().UFCodigo();
  // A fresh result object keeps a previous reply's data from carrying over. A reference obtained
  // earlier from GNRERetorno() no longer refers to it afterwards.
  FGNRERetorno = std::make_unique<TTResultLote_GNRE>();
}

void TGNREConsultaLote::DefinirURL() { DefinirURLGNRE(LayGNRERetRecepcao, Ambiente); }

void TGNREConsultaLote::DefinirServicoEAction() {
  FPServico = GerarUrlWsdl() + "GnreResultadoLote";
  FPSoapAction = FPServico;
}

void TGNREConsultaLote::DefinirDadosMsg() {
  TConsResLoteGNRE cons;
  cons.ambiente = Ambiente;
  cons.numeroRecibo = numeroRecibo;
  // Subclasses override PedePDFGuias to ask for the PDF.
  cons.IncluirPDFGuias = PedePDFGuias();
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

void TGNREConsultaLote::LerResultadoLote() {
  FPRetWS = ExtrairConteudoElemento(FPRetornoWS, "gnreRespostaMsg");
  // The reply is entity-decoded and converted to UTF-8 before the reader parses it.
  FGNRERetorno->Leitor.Arquivo = TextoUtf8(DecodificarEntidades(FPRetWS));
  FGNRERetorno->LerXml();
  // Ambiente is replaced by the environment the reply names.
  Ambiente = FGNRERetorno->ambiente;
  codigo = FGNRERetorno->codigo;
  descricao = FGNRERetorno->descricao;
  resultado = FGNRERetorno->resultado;
}

std::string TGNREConsultaLote::GerarMensagemLog() {
  return MensagemLogStatus(FGNRERetorno->ambiente, codigo, descricao);
}

}  // namespace quenlo
