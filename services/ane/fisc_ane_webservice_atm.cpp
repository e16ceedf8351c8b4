/*
 * Builds the ATM send from the configured document kind: the operation name picks the SOAP action,
 * the wrapper element of the wire body and the wrapper of the saved request text. For tdCTe the
 * action is "urn:ATMWebSvr#averbaCTe" and the body is "<urn:averbaCTeRequest>" + message +
 * "</urn:averbaCTeRequest>".
 */
#include "services/ane/fisc_ane_webservice_atm.h"

#include "services/ane/configuracoes_ane.h"

namespace quenlo {

std::string TFiscANeWebserviceATM::NomeOperacao(TTipoDoc tipo) {
  switch (tipo) {
    case tdNFe: return "averbaNFe";
    case tdCTe: return "averbaCTe";
    case tdMDFe: return "declaraMDFe";
    default: return "AddBackMail";
  }
}

std::string TFiscANeWebserviceATM::Enviar(const std::string& /*aCabecalho*/,
                                          const std::string& aMSG) {
  const std::string nome = NomeOperacao(FPConfiguracoes->Geral().TipoDoc());
  // The saved request uses the bare operation name with no prefix. The wire body uses the
  // "urn:"-prefixed Request element, whose prefix the namespace attribute passed below declares.
  FPMsgOrig = "<" + nome + ">" + aMSG + "</" + nome + ">";
  const std::string corpo = "<urn:" + nome + "Request>" + aMSG + "</urn:" + nome + "Request>";
  return ExecutarSemCabecalho(std::string("urn:ATMWebSvr#") + nome, corpo, {""},
                              {std::string("xmlns:urn=\"") + kNameSpaceATM + "\""});
}

}  // namespace quenlo
