/*
 * Sends ELT's file upload. The request file saved holds the stored document inside "<ANe>". The
 * wire body wraps the Base64 message in RemoteFileInfo and carries the caller's header text as the
 * SOAP header.
 */
#include "services/ane/fisc_ane_webservice_elt.h"

namespace quenlo {

std::string TFiscANeWebserviceELT::Enviar(const std::string& aCabecalho, const std::string& aMSG) {
  const std::string ns = kNameSpaceELT;
  FPMsgOrig = "<ANe xmlns:tem=\"" + ns + "\">" + FDocumento + "</ANe>";
  return ExecutarRequisicao(ns + "IELTAverbaService/FileUpload",
                            "<tem:RemoteFileInfo>" + aMSG + "</tem:RemoteFileInfo>", aCabecalho,
                            {""}, {"xmlns:tem=\"" + ns + "\""});
}

}  // namespace quenlo
