/*
 * Builds the SOAP replies by string concatenation. The two envelope functions insert an
 * already-serialized body verbatim, so callers must escape any text inside it themselves. The
 * fault functions escape the reason with EscaparXml and wrap it in the envelope of the matching
 * SOAP version.
 */
#include "tools/demo_services/soap.h"

#include "tools/demo_services/texto_xml.h"

namespace quenlo::demo {

std::string EnvelopeSoap12(std::string_view corpo) {
  return std::string(R"(<?xml version="1.0" encoding="utf-8"?>)"
                     R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" )"
                     R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
                     R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema"><soap:Body>)") +
         std::string(corpo) + "</soap:Body></soap:Envelope>";
}

std::string EnvelopeSoap11(std::string_view corpo) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                     R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
                     "<SOAP-ENV:Body>") +
         std::string(corpo) + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string FalhaSoap12(std::string_view motivo) {
  // The fault code is Sender, the SOAP 1.2 name; FalhaSoap11 uses Client, its SOAP 1.1
  // counterpart.
  return EnvelopeSoap12("<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
                        "<soap:Reason><soap:Text xml:lang=\"pt-BR\">" + EscaparXml(motivo) +
                        "</soap:Text></soap:Reason></soap:Fault>");
}

std::string FalhaSoap11(std::string_view motivo) {
  return EnvelopeSoap11("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring>" +
                        EscaparXml(motivo) + "</faultstring></SOAP-ENV:Fault>");
}

}  // namespace quenlo::demo
