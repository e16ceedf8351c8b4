#pragma once
// TConsResLoteGNRE: writer of the request for a batch result.
#include <string>

#include "dfe/enums.h"
#include "dfe/xml/gerador.h"

namespace quenlo {

class TConsResLoteGNRE {
 public:
  TGerador Gerador;
  TFiscTipoAmbiente ambiente = taProducao;
  std::string numeroRecibo;
  bool IncluirPDFGuias = false;

  // Writes the request into Gerador.ArquivoFormatoXML; true when the writer
  // raised no alert (the text is written all the same).
  bool GerarXML();
};

}  // namespace quenlo
