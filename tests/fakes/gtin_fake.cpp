/*
 * Fakes the GTIN consult service. The handler that ScriptGtinConsulta installs takes the GTIN out
 * of each request body and looks it up in the catalogue. It answers with the retConsGTIN from
 * RetConsGtin, wrapped in the envelope from RespostaSoapGtin.
 */
#include "tests/fakes/gtin_fake.h"

namespace quenlo::testing {
namespace {

// A plain text search for the first <GTIN> and the first </GTIN>, with no XML parsing; 6 is the
// length of "<GTIN>". Example: "...<GTIN>7891</GTIN>..." gives "7891". A missing tag, or a closing
// tag before the opening one, yields an empty string.
std::string GtinDoPedido(const std::string& corpo) {
  const auto inicio = corpo.find("<GTIN>");
  const auto fim = corpo.find("</GTIN>");
  if (inicio == std::string::npos || fim == std::string::npos || fim < inicio) return {};
  return corpo.substr(inicio + 6, fim - inicio - 6);
}

}  // namespace

std::string RespostaSoapGtin(const std::string& conteudoResultado) {
  return R"(<?xml version="1.0" encoding="utf-8"?>)"
         R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" )"
         R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
         R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema"><soap:Body>)"
         R"(<ccgConsGTINResponse xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/ccgConsGtin">)"
         "<nfeResultMsg>" + conteudoResultado + "</nfeResultMsg>"
         "</ccgConsGTINResponse></soap:Body></soap:Envelope>";
}

std::string RetConsGtin(const std::string& gtin, const GtinRegistrado* produto) {
  std::string xml = R"(<retConsGTIN versao="1.00" xmlns="http://www.portalfiscal.inf.br/nfe">)"
                    "<verAplic>RS20240501</verAplic>";
  // The CEST element is written only when the product has a non-empty CEST.
  if (produto)
    xml += "<cStat>9490</cStat><xMotivo>Consulta realizada com sucesso</xMotivo>"
           "<dhResp>2024-05-15T10:30:45-03:00</dhResp><GTIN>" + gtin + "</GTIN>" +
           "<tpGTIN>" + std::to_string(produto->tpGTIN) + "</tpGTIN><xProd>" + produto->xProd +
           "</xProd><NCM>" + produto->NCM + "</NCM>" +
           (produto->CEST.empty() ? "" : "<CEST>" + produto->CEST + "</CEST>");
  else
    xml += "<cStat>9494</cStat><xMotivo>GTIN inexistente no Cadastro Centralizado de GTIN</xMotivo>"
           "<dhResp>2024-05-15T10:30:45-03:00</dhResp><GTIN>" + gtin + "</GTIN>";
  return xml + "</retConsGTIN>";
}

void ScriptGtinConsulta(FakeServer& servidor, std::map<std::string, GtinRegistrado> catalogo) {
  // The catalogue is moved into the handler and only read there, so each request sees the map as
  // it was when the route was scripted.
  servidor.Handle(kGtinCaminho, [catalogo = std::move(catalogo)](const ReceivedRequest& pedido) {
    const std::string gtin = GtinDoPedido(pedido.body);
    const auto it = catalogo.find(gtin);
    return ScriptedReply::With(
        200, RespostaSoapGtin(RetConsGtin(gtin, it == catalogo.end() ? nullptr : &it->second)));
  });
}

}  // namespace quenlo::testing
