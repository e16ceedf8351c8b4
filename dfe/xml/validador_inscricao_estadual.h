#pragma once
// The state-registration (Inscrição Estadual) engine: per state a length, a
// layout of position tokens and the weighted-sum rules of one or two check
// digits over a 14-column frame.
#include <string>
#include <string_view>

namespace quenlo::validador {

struct ResultadoInscricaoEstadual {
  std::string mensagem;         // empty when valid
  std::string digitoCalculado;  // the last check digit computed
};

// `documento` is already normalised (upper-cased, ignored characters gone);
// `uf` is compared exactly as given.
ResultadoInscricaoEstadual ValidarInscricaoEstadual(std::string_view documento,
                                                    std::string_view uf, bool ajustarTamanho,
                                                    bool exibeDigitoCorreto);

}  // namespace quenlo::validador
