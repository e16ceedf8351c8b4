#pragma once
// The consult reply: the retConsGTIN element below the root of XmlRetorno.
#include <string>

#include "platform/text/datetime.h"

namespace quenlo {

class TRetConsultarGTIN {
 public:
  std::string versao;
  std::string verAplic;
  int cStat = 0;
  std::string xMotivo;
  platform::DateTime dhResp;
  std::string GTIN;
  int tpGTIN = 0;
  std::string xProd;
  std::string NCM;
  std::string CEST;
  std::string XmlRetorno;
  bool encontrado = false;  // retConsGTIN was found by the last LerXml

  // Reads retConsGTIN (any namespace) among the root's children; a missing
  // element or child leaves empty texts and zeros (and `encontrado` false).
  // False when XmlRetorno can't be read; the fields read so far stay.
  bool LerXml();
};

// The result content of a reply as the reader takes it: character references
// decoded (the service may send the result escaped as text) and every "&"
// escaped again, so a raw ampersand in a description reads intact. When that
// does not parse (a description holding an escaped "<"), the content as it
// came is taken instead.
std::string XmlDaResposta(const std::string& conteudo);

}  // namespace quenlo
