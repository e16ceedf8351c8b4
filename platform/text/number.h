#pragma once
// Locale-independent parsing and formatting of numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlo::platform {

// Integer text as the platform reads it: leading blanks skipped, an optional
// sign, decimal digits or hexadecimal after "$" or "0x"; nothing may follow.
std::optional<std::int64_t> TryParseInt(std::string_view text);
// Same, raising platform::Exception "'<text>' is not a valid integer value".
std::int64_t ParseInt(std::string_view text);
// Same, giving `fallback` for text that is not an integer.
std::int64_t ParseIntDef(std::string_view text, std::int64_t fallback);

// Decimal text with the given separator ('.' or ','); blanks around the text
// are allowed, an exponent ("1E3") too. Never depends on the process locale.
std::optional<double> TryParseDecimal(std::string_view text, char decimalSeparator = '.');

// The value in fixed notation with `decimals` places, rounded half away from
// zero on its 15 significant digits (so 2.675 gives "2.68" and 0.1+0.2 with
// two places "0.30"). Never uses exponent form; "-0" is written "0".
std::string FormatFixed(double value, int decimals, char decimalSeparator = '.');

// Rounds half away from zero to `decimals` places on 15 significant digits.
double RoundHalfAway(double value, int decimals);

// Groups thousands with '.' and uses ',' for decimals: 1234.5 -> "1.234,50".
std::string FormatBrazilian(double value, int decimals);

}  // namespace quenlo::platform
