/*
 * Builds the canned SOAP 1.1 replies that tests script into a FakeServer in place of the
 * endorsement services. Each reply helper writes an operation-specific body and passes it to
 * EnvelopeSoap11, which adds the XML declaration, the envelope and the Body.
 */
#include "tests/fakes/ane_fake.h"

namespace quenlo::testing {

std::string EnvelopeSoap11(const std::string& corpo) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
         "<SOAP-ENV:Body>" + corpo + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string RespostaATM(const std::string& operacao, const std::string& response) {
  return EnvelopeSoap11("<ns1:" + operacao + "Response xmlns:ns1=\"urn:ATMWebSvr\">" +
                        response + "</ns1:" + operacao + "Response>");
}

std::string RespostaELT(const std::string& codigo, const std::string& resultado,
                        const std::string& protocolo, const std::string& dataHora) {
  // Only the code "1" gives the status "Processado", and any other code gives "Rejeitado". The
  // CNPJ and CTE values are the same fixed text in every reply.
  return EnvelopeSoap11(
      "<FileUploadResult xmlns=\"http://tempuri.org/\">"
      "<Codigo>" + codigo + "</Codigo><Resultado>" + resultado + "</Resultado>"
      "<CNPJ>11222333000181</CNPJ><CTE>35240511222333000181570010000001231000001234</CTE>"
      "<DataHora>" + dataHora + "</DataHora><Protocolo>" + protocolo + "</Protocolo>"
      "<status>" + (codigo == "1" ? "Processado" : "Rejeitado") + "</status>"
      "</FileUploadResult>");
}

}  // namespace quenlo::testing
