/*
 * Sends the batch of signed guides to the GNRE batch reception service and records the receipt
 * from the reply. Clear resets status, file prefixes and reply fields, creates a fresh reply
 * reader, and takes the environment and state code from the configuration. The payload joins every
 * guide's signed XML inside one TLote_GNRE and is refused above the size limit. The reply is
 * parsed into TTretLote_GNRE and copied into the public fields.
 */
#include "services/gnre/gnre_recepcao.h"

#include "dfe/enum_conversion.h"
#include "dfe/xml/libxml_parse.h"
#include "dfe/xml_utf8.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/gnre_namespace.h"
#include "services/gnre/guias.h"
#include "services/gnre/resposta_gnre.h"

namespace quenlo {

namespace {
// The reception code of a batch accepted for processing.
constexpr int kLoteRecebido = 100;
}  // namespace

TGNRERecepcao::TGNRERecepcao(TFiscGNRE& owner, TGuias& guias)
    : TGNREWebService(owner), FGuias(guias), FGNRERetorno(std::make_unique<TTretLote_GNRE>()) {}

void TGNRERecepcao::Clear() {
  TGNREWebService::Clear();
  FPStatus = stGNRERecepcao;
  FPLayout = LayGNRERecepcao;
  FPArqEnv = "env-lot";
  FPArqResp = "rec";
  numero.clear();
  codigo = 0;
  descricao.clear();
  dataHoraRecibo = platform::DateTime();
  FtempoEstimadoProc = 0;
  Ambiente = ConfiguracoesGNRE().WebServices().Ambiente();
  FcUF = ConfiguracoesGNRE().WebServices().UFCodigo();
  // A new reader on each Clear keeps a previous reply's collections and fields out of the next
  // send.
  FGNRERetorno = std::make_unique<TTretLote_GNRE>();
}

void TGNRERecepcao::DefinirURL() { DefinirURLGNRE(LayGNRERecepcao, Ambiente); }

void TGNRERecepcao::DefinirServicoEAction() {
  FPServico = GerarUrlWsdl() + "GnreLoteRecepcao";
  FPSoapAction = FPServico;
}

void TGNRERecepcao::DefinirDadosMsg() {
  std::string guias;
  for (std::size_t i = 0; i < FGuias.Count(); ++i)
    guias += RemoverDeclaracaoXml(FGuias.Items(i)->XMLAssinado());
  // Layout 1.00 sends no versao attribute. For 2.00 the trailing space keeps the attribute apart
  // from xmlns.
  const std::string versao =
      ConfiguracoesGNRE().Geral().VersaoDF() == ve200 ? "versao=\"2.00\" " : "";
  FPDadosMsg = "<TLote_GNRE " + versao + "xmlns=\"" + kNamespaceGNRE + "\">" + "<guias>" + guias +
               "</guias>" + "</TLote_GNRE>";
  // For example, a length of 310000 exceeds 307200 and is reported as 302 Kbytes by integer
  // division.
  const std::size_t tamanho = platform::Utf8Length(FPDadosMsg);
  if (tamanho > kTamanhoMaximoLoteGNRE)
    LancarExcecao("Tamanho do XML de Dados superior a 300 Kbytes. Tamanho atual: " +
                  std::to_string(tamanho / 1024) + " Kbytes");
}

namespace {

// Why a reply holds no batch receipt, in words the user can act on; empty
// when the reply reads as XML and simply lacks it.
std::string ProblemaDaResposta(const std::string& retorno) {
  // A reply made only of whitespace also counts as empty.
  if (platform::Trim(retorno).empty()) return "Resposta vazia do serviço GNRE de recepção de lote.";
  std::string erro;
  // The document is parsed only to tell readable XML from unreadable, and it is freed at once.
  if (xmlDocPtr doc = LerXmlSeguro(retorno, erro)) {
    xmlFreeDoc(doc);
    return {};
  }
  return "Resposta ilegível do serviço GNRE de recepção de lote: " + erro;
}

}  // namespace

bool TGNRERecepcao::TratarResposta() {
  FPRetWS = ExtrairConteudoElemento(FPRetornoWS, "processarResponse");
  // Entities are decoded before reading, so escaped XML inside processarResponse is read as
  // elements.
  FGNRERetorno->Leitor.Arquivo = TextoUtf8(DecodificarEntidades(FPRetWS));
  const bool lido = FGNRERetorno->LerXml();
  // These are copied even when LerXml fails, so the public fields then hold whatever the reader
  // was left with.
  codigo = FGNRERetorno->codigo;
  descricao = FGNRERetorno->descricao;
  numero = FGNRERetorno->numero;
  dataHoraRecibo = FGNRERetorno->dataHoraRecibo;
  FtempoEstimadoProc = FGNRERetorno->tempoEstimadoProc;
  FPMsg = descricao;
  // A refusal must never be raised with an empty reason.
  if (!lido) {
    // An unreadable reply gives the parser's error. A readable one without the batch return gets
    // the fixed text below.
    FPMsg = ProblemaDaResposta(FPRetornoWS);
    if (FPMsg.empty()) FPMsg = "Resposta do serviço GNRE de recepção de lote sem o retorno do lote (TRetLote_GNRE).";
  } else if (codigo != kLoteRecebido && FPMsg.empty()) {
    FPMsg = "Lote GNRE não recebido: código " + std::to_string(codigo) + " sem descrição.";
  }
  // Success depends only on code 100. A readable reply with any other code returns false with its
  // description in FPMsg.
  return codigo == kLoteRecebido;
}

std::string TGNRERecepcao::GerarMensagemLog() {
  const std::string recebimento =
      dataHoraRecibo.IsZero() ? std::string() : dataHoraRecibo.Format("dd/mm/yyyy hh:nn:ss");
  return MensagemLogStatus(FGNRERetorno->Ambiente, codigo, descricao) + "Recibo: " + numero + " \r\n" + "Recebimento: " + recebimento + " \r\n" +
         "Tempo Médio: " + std::to_string(FtempoEstimadoProc) + " \r\n";
}

}  // namespace quenlo
