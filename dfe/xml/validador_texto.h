#pragma once
// Small text helpers the validators and masks share. Document numbers are
// ASCII; any other character simply fails the digit and letter tests.
#include <string>
#include <string_view>

#include "platform/text/ascii.h"

namespace quenlo::validador {

// Left-fills with zeros to `tamanho`; a longer text is cut to its first
// `tamanho` characters (the display masks' rule).
std::string CompletarOuCortar(std::string_view texto, std::size_t tamanho);
// Left-fills with zeros to `tamanho`; a longer text is returned whole, so a
// check never accepts a number that had surplus characters.
std::string Completar(std::string_view texto, std::size_t tamanho);
// Digit value of a character known to be a digit.
inline int Valor(char c) { return c - '0'; }

}  // namespace quenlo::validador
