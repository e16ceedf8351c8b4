// The national GTIN consult (SVRS ccgConsGTIN): SOAP 1.2, client certificate
// demanded; answers from the demo catalogue.
#include <string>

#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"
#include "tools/demo_services/servicos.h"
#include "tools/demo_services/servidor_demo.h"
#include "tools/demo_services/soap.h"
#include "tools/demo_services/texto_xml.h"

namespace quenlo::demo {
namespace {

// Fixed response time, so every reply is byte-for-byte the same from run to run; no clock is read.
constexpr std::string_view kDhResp = "2025-06-02T10:00:00-03:00";

bool GtinValido(const std::string& gtin) {
  // Only lengths 8, 12, 13 and 14 pass, so an empty string stops here and gtin.back() below always
  // has a character.
  if (gtin.size() != 8 && gtin.size() != 12 && gtin.size() != 13 && gtin.size() != 14) return false;
  int soma = 0;
  for (std::size_t i = 0; i + 1 < gtin.size(); ++i) {
    if (gtin[i] < '0' || gtin[i] > '9') return false;
    const std::size_t daDireita = gtin.size() - 1 - i;  // 1 for the digit before the check digit
    // Weights run 3,1,3,... from the digit next to the check digit. For "96385074",
    // 9·3+6+3·3+8+5·3+0+7·3 = 86.
    soma += (gtin[i] - '0') * (daDireita % 2 == 1 ? 3 : 1);
  }
  // The outer % 10 turns remainder 0 into check digit 0 rather than 10. For 86: (10 − 6) % 10 = 4,
  // matching the final '4'. A non-digit last character can never equal 0..9, so it fails too.
  return gtin.back() - '0' == (10 - soma % 10) % 10;
}

std::string RetConsGtin(const std::string& gtin) {
  std::string xml = R"(<retConsGTIN versao="1.00" xmlns="http://www.portalfiscal.inf.br/nfe">)"
                    "<verAplic>DEMO-1.00</verAplic>";
  const ProdutoDemo* produto = nullptr;
  // Linear scan of the catalogue; if a GTIN appeared twice, the last entry would win.
  for (const auto& p : kProdutosDemo)
    if (p.gtin == gtin) produto = &p;
  const std::string fim = "<dhResp>" + std::string(kDhResp) + "</dhResp><GTIN>" + EscaparXml(gtin) +
                          "</GTIN>";
  // The catalogue is checked before the check digit, so a catalogued GTIN always gets 9490. tpGTIN
  // is just the length, e.g. 13 for a 13-digit code.
  if (produto)
    xml += "<cStat>9490</cStat><xMotivo>Consulta realizada com sucesso</xMotivo>" + fim +
           "<tpGTIN>" + std::to_string(gtin.size()) + "</tpGTIN><xProd>" +
           std::string(produto->descricao) + "</xProd><NCM>" + std::string(produto->ncm) +
           "</NCM><CEST>" + std::string(produto->cest) + "</CEST>";
  else if (GtinValido(gtin))
    xml += "<cStat>9494</cStat><xMotivo>GTIN inexistente no Cadastro Centralizado de GTIN</xMotivo>" + fim;
  else
    xml += "<cStat>9493</cStat><xMotivo>Rejeicao: GTIN invalido</xMotivo>" + fim;
  return xml + "</retConsGTIN>";
}

void Consulta(const httplib::Request& pedido, httplib::Response& resposta) {
  // On false, the 403 page is already in the response.
  if (!ExigeCertificadoCliente(pedido, resposta)) return;
  const std::string consulta = ConteudoElemento(pedido.body, "consGTIN");
  // A body without consGTIN gets a SOAP 1.2 Fault with HTTP 500 instead of a retConsGTIN.
  if (consulta.empty()) {
    resposta.status = 500;
    resposta.set_content(FalhaSoap12("Mensagem sem consGTIN"), std::string(kTipoSoap12));
    return;
  }
  // Entities and CDATA are undone before matching. A missing GTIN element yields "", which fails
  // GtinValido and answers 9493.
  const std::string gtin = TextoXml(ConteudoElemento(consulta, "GTIN"));
  resposta.set_content(
      EnvelopeSoap12(R"(<ccgConsGTINResponse xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/ccgConsGtin">)"
                     "<nfeResultMsg>" + RetConsGtin(gtin) + "</nfeResultMsg></ccgConsGTINResponse>"),
      std::string(kTipoSoap12));
}

}  // namespace

void RegistrarGtin(httplib::Server& servidor) {
  servidor.Post(std::string(kCaminhoGtinConsulta), Consulta);
}

}  // namespace quenlo::demo
