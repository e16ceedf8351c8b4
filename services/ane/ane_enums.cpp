/*
 * Gives the texts of the endorsement enumerations: the insurer's section name and the layout
 * version number.
 */
#include "services/ane/ane_enums.h"

namespace quenlo {

std::string TextoDaSeguradora(TSeguradora seguradora) {
  switch (seguradora) {
    case segNenhum: return "Nenhum";
    case segATM: return "ATM";
    case segELT: return "ELT";
    case segPortoSeguro: return "PortoSeguro";
  }
  // Reached only with a value outside the enumeration, such as an ordinal cast from a
  // configuration file. The result is then empty.
  return {};
}

std::string TextoDaVersaoANe(TVersaoANe versao) {
  switch (versao) {
    case TVersaoANe::ve200: return "2.00";
  }
  return {};
}

}  // namespace quenlo
