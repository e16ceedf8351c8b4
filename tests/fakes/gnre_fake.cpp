/*
 * Builds the SOAP 1.2 replies of the fake GNRE service and an endpoint list that points a client
 * at a FakeServer. Each reply helper writes its own content and hands it to GnreEnvelope.
 * GnreEnvelope wraps that content in the given element, whose namespace ends with the operation
 * name.
 */
#include "tests/fakes/gnre_fake.h"

namespace quenlo::testing {

std::string GnreEnvelope(const std::string& operacao, const std::string& elemento,
                         const std::string& conteudo) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<soapenv:Envelope xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\">"
         "<soapenv:Body><" + elemento + " xmlns=\"http://www.gnre.pe.gov.br/webservice/" + operacao +
         "\">" + conteudo + "</" + elemento + "></soapenv:Body></soapenv:Envelope>";
}

std::string GnreReciboLote(int codigo, const std::string& descricao, const std::string& recibo,
                           int tempoEstimadoProc) {
  std::string reply =
      "<ns1:TRetLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:ambiente>2</ns1:ambiente>"
      "<ns1:situacaoRecepcao><ns1:codigo>" + std::to_string(codigo) + "</ns1:codigo><ns1:descricao>" +
      descricao + "</ns1:descricao></ns1:situacaoRecepcao>";
  // The receipt block is written only when recibo is non-empty, so an empty recibo gives a reply
  // that carries only the reception status.
  if (!recibo.empty())
    reply += "<ns1:recibo><ns1:numero>" + recibo +
             "</ns1:numero><ns1:dataHoraRecibo>2026-03-04 10:20:30</ns1:dataHoraRecibo>"
             "<ns1:tempoEstimadoProc>" + std::to_string(tempoEstimadoProc) +
             "</ns1:tempoEstimadoProc></ns1:recibo>";
  reply += "</ns1:TRetLote_GNRE>";
  return GnreEnvelope("GnreLoteRecepcao", "processarResponse", reply);
}

std::string GnreResultadoLote(int codigo, const std::string& descricao, const std::string& recibo,
                              const std::string& resultado, bool versao200) {
  // The result element is left out only when resultado is empty and versao200 is false. With
  // versao200, an empty resultado still gives an empty ns1:resultado element, and the root also
  // carries versao="2.00".
  const std::string conteudo =
      std::string("<ns1:TResultLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\"") +
      (versao200 ? " versao=\"2.00\"" : "") + "><ns1:ambiente>2</ns1:ambiente><ns1:numeroRecibo>" +
      recibo + "</ns1:numeroRecibo><ns1:situacaoProcess><ns1:codigo>" + std::to_string(codigo) +
      "</ns1:codigo><ns1:descricao>" + descricao + "</ns1:descricao></ns1:situacaoProcess>" +
      (resultado.empty() && !versao200 ? "" : "<ns1:resultado>" + resultado + "</ns1:resultado>") +
      "</ns1:TResultLote_GNRE>";
  return GnreEnvelope("GnreResultadoLote", "gnreRespostaMsg", conteudo);
}

std::string GnreConfigUF(const std::string& configUf) {
  return GnreEnvelope("GnreConfigUF", "gnreRespostaMsg", configUf);
}

// Writes two sections, each with three endpoint lines for each of the two versions, which makes 14
// lines with the section headers. Every URL is baseUrl followed by one of the three fake paths.
std::string GnreListaEnderecos(const std::string& baseUrl) {
  std::string lista;
  for (const char* secao : {"GNRE_PE_P", "GNRE_PE_H"}) {
    lista += std::string("[") + secao + "]\n";
    for (const char* versao : {"1.00", "2.00"}) {
      lista += std::string("GnreRecepcao_") + versao + "=" + baseUrl + kGnrePathRecepcao + "\n";
      lista += std::string("GnreRetRecepcao_") + versao + "=" + baseUrl + kGnrePathResultado + "\n";
      lista += std::string("GnreConsultaConfigUF_") + versao + "=" + baseUrl + kGnrePathConfigUF + "\n";
    }
  }
  return lista;
}

}  // namespace quenlo::testing
