#pragma once
// The state abbreviations a document may name, "EX" standing for abroad.
#include <string>
#include <string_view>

namespace quenlo::validador {

// Compared exactly: a lower-case abbreviation is not a state.
bool UFValida(std::string_view uf);
// "UF inválido: " + the text, or empty when the state is known.
std::string VerificarUF(std::string_view uf);

}  // namespace quenlo::validador
