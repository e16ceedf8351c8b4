#pragma once
// GTIN check digit and the GS1 prefix ranges a GTIN may start with.
#include <string>
#include <string_view>

namespace quenlo::validador {

// Check digit (0-9) of a GTIN body of up to 13 digits.
int CalcularDigitoGTIN(std::string_view corpo);
// The three-digit GS1 prefix of a valid GTIN: after the indicator digit of
// its 14-digit form, or the GTIN-8's own first three digits.
int PrefixoGTIN(std::string_view gtin);
bool PrefixoGTINValido(int prefixo);

}  // namespace quenlo::validador
