#pragma once
// TFiscANeWebserviceATM: the client of insurer ATM, SOAP 1.1 in the
// "urn:ATMWebSvr" namespace; one operation per document kind.
#include <string>

#include "services/ane/ane_enums.h"
#include "services/ane/fisc_ane_webservice.h"

namespace quenlo {

inline constexpr const char* kNameSpaceATM = "urn:ATMWebSvr";

class TFiscANeWebserviceATM : public TFiscANeWebserviceSoap11 {
 public:
  using TFiscANeWebserviceSoap11::TFiscANeWebserviceSoap11;

  // "averbaNFe", "averbaCTe", "declaraMDFe", else "AddBackMail".
  static std::string NomeOperacao(TTipoDoc tipo);

  // Wraps the message in "<urn:" + operation + "Request>" and returns the
  // outer XML of the SOAP Body's root element. The header data is not used.
  std::string Enviar(const std::string& aCabecalho, const std::string& aMSG) override;
};

}  // namespace quenlo
