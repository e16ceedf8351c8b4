#pragma once
// TFiscANeWebserviceELT: the client of insurer ELT, a SOAP 1.1 file upload
// (FileUpload of the IELTAverbaService contract). The message carries the
// document in Base64; the SOAP header its length, file name and CNPJ.
#include <string>

#include "services/ane/fisc_ane_webservice.h"

namespace quenlo {

// Namespace of ELT's FileUpload contract.
inline constexpr const char* kNameSpaceELT = "http://tempuri.org/";

class TFiscANeWebserviceELT : public TFiscANeWebserviceSoap11 {
 public:
  using TFiscANeWebserviceSoap11::TFiscANeWebserviceSoap11;

  // The document being sent, saved as the request file inside "<ANe>".
  void SetDocumento(const std::string& xml) { FDocumento = xml; }

  // Sends "<tem:RemoteFileInfo>" + message + "</tem:RemoteFileInfo>" with
  // `aCabecalho` as SOAP header; returns the Body's root element.
  std::string Enviar(const std::string& aCabecalho, const std::string& aMSG) override;

 private:
  std::string FDocumento;
};

}  // namespace quenlo
