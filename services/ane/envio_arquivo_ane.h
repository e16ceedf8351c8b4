#pragma once
// The file-upload exchange that insurers ELT and Porto Seguro share: the
// document goes in Base64 with its length, file name and CNPJ; the reply is
// one element with "Codigo", "Resultado", "CNPJ", "CTE", "DataHora",
// "Protocolo" and "status".
#include <functional>
#include <string>

#include "dfe/xml/xml_document.h"
#include "services/ane/fisc_ane_provider.h"

namespace quenlo {

// Fills the provider's SOAP header data (tem:Length, tem:FileName, tem:CNPJ)
// and the response's message (tem:FileByteStream) from the component's
// first document; returns the document's XML, which the client saves.
std::string MontarEnvioArquivo(TFiscANeProvider& provider, TANeWebserviceResponse& response);

// "Codigo" 3 or 7: one error with "Resultado" as description; 1: one alert;
// any other code adds nothing.
void LerMensagensArquivo(const TFiscXmlNode* retorno, TANeWebserviceResponse& response);

// Reads the reply of the upload into the response; `lerMensagens` reads its
// error and alert items. An empty reply records X201, an unreadable one
// X999; both leave Sucesso false.
void LerRetornoArquivo(TANeWebserviceResponse& response,
                       const std::function<void(const TFiscXmlNode*)>& lerMensagens);

}  // namespace quenlo
