#pragma once
// The amounts of a returned guide by their "tipo" code, shared by the batch
// result and returned-guide readers. Code "11" (principal) lands in a field
// that differs between the two records, so each reader keeps it.
#include <string>

#include "platform/text/money.h"

namespace quenlo {

// True when `tipo` named one of the shared amounts and `valor` was stored.
template <typename Guia>
bool AtribuiValorGuia(Guia& g, const std::string& tipo, platform::Money valor) {
  if (tipo == "12") g.ValorFECP = valor;
  else if (tipo == "21") g.ValorICMS = valor;
  else if (tipo == "22") g.ValorFCP = valor;
  else if (tipo == "31") g.Multa = valor;
  else if (tipo == "32") g.MultaFCP = valor;
  else if (tipo == "41") g.Juros = valor;
  else if (tipo == "42") g.JurosFCP = valor;
  else if (tipo == "51") g.AtualizacaoMonetaria = valor;
  else if (tipo == "52") g.AtualizacaoMonetariaFCP = valor;
  else return false;
  return true;
}

}  // namespace quenlo
