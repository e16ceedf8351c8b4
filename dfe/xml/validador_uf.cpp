/*
 * Checks a state abbreviation by exact linear search in a fixed table of 28 entries, giving a
 * message or the empty text.
 */
#include "dfe/xml/validador_uf.h"

#include <algorithm>
#include <array>

namespace quenlo::validador {

namespace {
constexpr std::array<std::string_view, 28> kUFs = {
    "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
}  // namespace

bool UFValida(std::string_view uf) {
  // An empty text never matches.
  return std::find(kUFs.begin(), kUFs.end(), uf) != kUFs.end();
}

std::string VerificarUF(std::string_view uf) {
  if (UFValida(uf)) return {};
  return "UF inválido: " + std::string(uf);
}

}  // namespace quenlo::validador
