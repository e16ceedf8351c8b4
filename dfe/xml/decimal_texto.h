#pragma once
// Reading decimal field texts as the readers do.
#include <string_view>

namespace quenlo {

// With `floatIsIntString` the text is a digit string with `decimals` implied
// decimal places ("12345" with 2 is 123.45). Otherwise "." and "," both count
// as separators and only the last one is the decimal point ("1.234,56" is
// 1234.56). Empty or unreadable text gives 0.
double LerDecimalTexto(std::string_view text, int decimals, bool floatIsIntString);

// The digits of a text (everything else dropped) as an integer; 0 when there
// are none or the number does not fit (in 32 bits unless `wide`).
long long LerInteiroTexto(std::string_view text, bool wide = true);

}  // namespace quenlo
