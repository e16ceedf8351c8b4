#pragma once
// TConsConfigUF: writer of the request of a state's GNRE configuration.
#include <string>

#include "dfe/enums.h"
#include "dfe/xml/gerador.h"

namespace quenlo {

// The revenue code whose request carries the courier attribute.
inline constexpr int kReceitaCourier = 100056;

class TConsConfigUF {
 public:
  TGerador Gerador;
  std::string UF;
  TFiscTipoAmbiente Ambiente = taProducao;
  int Receita = 0;  // 0: none
  std::string EmpresaCourier;

  // Writes the request into Gerador.ArquivoFormatoXML; true when the writer
  // raised no alert (the text is written all the same).
  bool GerarXML();
};

}  // namespace quenlo
