/*
 * Implements Porto Seguro's send and consult over the REST variant. The send repeats ELT's
 * FileUpload action, body and saved "<ANe>" request. The consult passes its message straight
 * through and has neither a SOAP action nor namespaces.
 */
#include "services/ane/fisc_ane_webservice_porto_seguro.h"

#include "services/ane/fisc_ane_webservice_elt.h"

namespace quenlo {

std::string TFiscANeWebservicePortoSeguro::Enviar(const std::string& aCabecalho,
                                                  const std::string& aMSG) {
  const std::string ns = kNameSpaceELT;
  FPMsgOrig = "<ANe xmlns:tem=\"" + ns + "\">" + FDocumento + "</ANe>";
  return ExecutarRequisicao(ns + "IELTAverbaService/FileUpload",
                            "<tem:RemoteFileInfo>" + aMSG + "</tem:RemoteFileInfo>", aCabecalho,
                            {""}, {"xmlns:tem=\"" + ns + "\""});
}

std::string TFiscANeWebservicePortoSeguro::Consultar(const std::string& /*aCabecalho*/,
                                                     const std::string& aMSG) {
  // The query message itself is what gets saved as the request file.
  FPMsgOrig = aMSG;
  // With an empty element path, the reply is returned without picking out an element.
  return ExecutarSemCabecalho("", aMSG, {}, {});
}

}  // namespace quenlo
