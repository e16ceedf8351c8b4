#pragma once
// The postal-code (CEP) ranges of each state.
#include <string_view>

namespace quenlo::validador {

// True when the 8-digit CEP lies in a range of `uf`, or of any state when
// `uf` is empty.
bool CEPNaFaixa(std::string_view cep, std::string_view uf);

}  // namespace quenlo::validador
