/*
 * Reads field texts as numbers, giving 0 instead of raising for empty or unreadable input.
 */
#include "dfe/xml/decimal_texto.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {

double LerDecimalTexto(std::string_view text, int decimals, bool floatIsIntString) {
  std::string t = platform::Trim(text);
  if (t.empty()) return 0.0;
  if (floatIsIntString) {
    // Short texts are zero-padded first: "5" with 2 decimals becomes "05", then ".05".
    if (t.size() < static_cast<std::size_t>(decimals)) t.insert(0, decimals - t.size(), '0');
    t.insert(t.size() - decimals, ".");
    return platform::TryParseDecimal(t, '.').value_or(0.0);
  }
  const std::size_t last = t.find_last_of(".,");
  std::string normal;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '.' || t[i] == ',') {
      // Earlier separators are dropped, so "1,234,567" becomes "1234.567".
      if (i == last) normal += '.';
    } else {
      normal += t[i];
    }
  }
  return platform::TryParseDecimal(normal, '.').value_or(0.0);
}

long long LerInteiroTexto(std::string_view text, bool wide) {
  std::string digits;
  // Signs are dropped along with every other non-digit, so "-12" reads as 12.
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.empty()) return 0;
  const long long value = platform::TryParseInt(digits).value_or(0);
  if (!wide && value > std::numeric_limits<std::int32_t>::max()) return 0;
  return value;
}

}  // namespace quenlo
