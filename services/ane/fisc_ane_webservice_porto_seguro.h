#pragma once
// TFiscANeWebservicePortoSeguro: the client of insurer Porto Seguro, a REST
// service. The send posts the same file-upload body as ELT (without
// envelope); the consult is a GET of the endpoint with the key query.
#include <string>

#include "services/ane/fisc_ane_webservice.h"

namespace quenlo {

class TFiscANeWebservicePortoSeguro : public TFiscANeWebserviceRest {
 public:
  using TFiscANeWebserviceRest::TFiscANeWebserviceRest;

  // The document being sent, saved as the request file inside "<ANe>".
  void SetDocumento(const std::string& xml) { FDocumento = xml; }

  std::string Enviar(const std::string& aCabecalho, const std::string& aMSG) override;
  // The reply text as it came (the query is already part of the URL).
  std::string Consultar(const std::string& aCabecalho, const std::string& aMSG) override;

 private:
  std::string FDocumento;
};

}  // namespace quenlo
