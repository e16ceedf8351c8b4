#include "services/gnre/gnre_recibo.h"

#include "dfe/enum_conversion.h"
#include "dfe/xml/leitor.h"
#include "services/gnre/cons_res_lote_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/resposta_gnre.h"

namespace quenlo {

TGNRERecibo::TGNRERecibo(TFiscGNRE& owner, TGuias& guias)
    : TGNREWebService(owner), FGuias(guias), FGNRERetorno(std::make_unique<TTResultLote_GNRE>()) {}

void TGNRERecibo::Clear() {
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
  FGNRERetorno = std::make_unique<TTResultLote_GNRE>();
}

void TGNRERecibo::DefinirURL() { DefinirURLGNRE(LayGNRERetRecepcao, Ambiente); }

void TGNRERecibo::DefinirServicoEAction() {
  FPServico = GerarUrlWsdl() + "GnreResultadoLote";
  FPSoapAction = FPServico;
}

void TGNRERecibo::DefinirDadosMsg() {
  TConsResLoteGNRE cons;
  cons.ambiente = Ambiente;
  cons.numeroRecibo = numeroRecibo;
  cons.GerarXML();
  FPDadosMsg = cons.Gerador.ArquivoFormatoXML;
}

bool TGNRERecibo::TratarResposta() {
  FPRetWS = ExtrairConteudoElemento(FPRetornoWS, "gnreRespostaMsg");
  FGNRERetorno->Leitor.Arquivo = TextoUtf8(DecodificarEntidades(FPRetWS));
  FGNRERetorno->LerXml();
  Ambiente = FGNRERetorno->ambiente;
  codigo = FGNRERetorno->codigo;
  descricao = FGNRERetorno->descricao;
  resultado = FGNRERetorno->resultado;
  FPMsg = descricao;
  return codigo == 402;
}

std::string TGNRERecibo::GerarMensagemLog() {
  return "Ambiente: " + AmbienteParaCodigo(FGNRERetorno->ambiente) + " \r\n" +
         "Status Código: " + std::to_string(codigo) + " \r\n" + "Status Descrição: " + descricao +
         " \r\n";
}

}  // namespace quenlo
