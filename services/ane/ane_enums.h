#pragma once
// Enumerations of the endorsement (averbação) unit. Configuration INI files
// store their ordinal numbers, so a value's position must never change.
#include <string>

namespace quenlo {

enum TTipoDoc { tdNFe, tdCTe, tdMDFe, tdAddBackMail };

enum TSeguradora { segNenhum, segATM, segELT, segPortoSeguro };

enum class TVersaoANe { ve200 };

enum TStatusFiscANe {
  stANeIdle, stANeEnviar, stANeConsultar, stANeEmail, stANeAguardaProcesso
};

enum TMetodo { tmEnviar, tmConsultar };

static_assert(tdAddBackMail == 3 && segPortoSeguro == 3 && static_cast<int>(TVersaoANe::ve200) == 0);

// "Nenhum", "ATM", "ELT", "PortoSeguro": the insurer's section name in the
// endorsement endpoint list. Any other value gives "".
std::string TextoDaSeguradora(TSeguradora seguradora);
// "2.00"; any other value gives "".
std::string TextoDaVersaoANe(TVersaoANe versao);

}  // namespace quenlo
