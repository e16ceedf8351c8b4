/*
 * Parses and formats numbers without the C library's locale-dependent paths. TryParseInt and
 * TryParseDecimal check the text character by character before converting. FormatFixed rounds on
 * the 15 significant digits ToDigits takes from the value, and RoundHalfAway and FormatBrazilian
 * are both built on FormatFixed, so all three round alike.
 */
#include "platform/text/number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/error.h"

namespace quenlo::platform {
namespace {

// Decimal digits and exponent of a value on 15 significant digits:
// value = 0.d1d2...d15 * 10^exp10 (with sign).
struct DecimalDigits {
  bool negative = false;
  std::string digits;  // 15 digits, no point
  int exp10 = 0;       // position of the point counted from the first digit
};

// %.14e prints one digit before the point and 14 after, 15 significant in all: 2.675 prints as
// 2.67500000000000e+00, giving digits "267500000000000" and exp10 1.
DecimalDigits ToDigits(double value) {
  DecimalDigits d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);  // d.dddddddddddddde±x
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  while (*p && *p != 'e') {
    if (*p >= '0' && *p <= '9') d.digits += *p;
    ++p;
  }
  int e = (*p == 'e') ? std::atoi(p + 1) : 0;
  d.exp10 = e + 1;
  return d;
}

}  // namespace

std::optional<std::int64_t> TryParseInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return std::nullopt;
  unsigned long long acc = 0;
  // The negative limit is one more than the int64 maximum so the minimum value parses; that
  // magnitude cannot be negated in int64_t, hence the special case at the end.
  const unsigned long long limit =
      neg ? static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) + 1
          : static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      return std::nullopt;
    // Refuses the digit when acc * base + v would pass limit, tested before multiplying so the
    // unsigned accumulator never wraps.
    if (acc > (limit - static_cast<unsigned>(v)) / static_cast<unsigned>(base)) return std::nullopt;
    acc = acc * static_cast<unsigned>(base) + static_cast<unsigned>(v);
  }
  if (neg) return acc == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(acc);
  return static_cast<std::int64_t>(acc);
}

std::int64_t ParseInt(std::string_view text) {
  auto v = TryParseInt(text);
  if (!v) throw Exception("'" + std::string(text) + "' is not a valid integer value");
  return *v;
}

std::int64_t ParseIntDef(std::string_view text, std::int64_t fallback) {
  auto v = TryParseInt(text);
  return v ? *v : fallback;
}

std::optional<double> TryParseDecimal(std::string_view text, char decimalSeparator) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  if (b == e) return std::nullopt;
  std::string s;
  bool digits = false, point = false, exp = false;
  for (std::size_t i = b; i < e; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      s += c;
    } else if (c == decimalSeparator && !point && !exp) {
      point = true;
      s += '.';
    } else if ((c == '+' || c == '-') && (i == b || text[i - 1] == 'e' || text[i - 1] == 'E')) {
      s += c;
    } else if ((c == 'e' || c == 'E') && digits && !exp) {
      exp = true;
      s += 'e';
      // An exponent needs a digit before it and something after it; "1e+" still fails because
      // strtod then stops before the "e" and leaves text unconsumed.
      if (i + 1 >= e) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // strtod honours the C locale's radix only; the program never changes it.
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string FormatFixed(double value, int decimals, char decimalSeparator) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  std::string intPart, fracPart;
  bool negative = false;
  if (value != 0.0) {
    DecimalDigits d = ToDigits(value);
    negative = d.negative;
    // Digits of the integer and of the wanted decimals, as one number.
    std::string all;
    // Example: 2.675 with 2 decimals has keep 3, all "267" and next digit '5', so it rounds up to
    // "268" and prints "2.68".
    const int keep = d.exp10 + decimals;  // digits kept from the first one
    // A value too small to reach the last decimal keeps no digits and prints as zero.
    if (keep < 0) {
      all = "";
    } else {
      std::string padded = d.digits;
      if (static_cast<int>(padded.size()) < keep + 1) padded.append(keep + 1 - padded.size(), '0');
      all = padded.substr(0, keep);
      const bool roundUp = padded[keep] >= '5';
      // The carry runs left through nines and past the first digit adds a leading 1, so 0.5 with
      // no decimals (keep 0, all empty) becomes "1".
      if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[i] == '9') all[i--] = '0';
        if (i >= 0)
          all[i]++;
        else
          all.insert(all.begin(), '1');
      }
    }
    // `all` now holds keep (or keep+1 after a carry) digits ending at the last decimal.
    if (static_cast<int>(all.size()) < decimals + 1)
      all.insert(all.begin(), decimals + 1 - all.size(), '0');
    intPart = all.substr(0, all.size() - decimals);
    fracPart = all.substr(all.size() - decimals);
    std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    // A negative value that rounds to all zeros loses its sign: -0.001 with two places prints
    // "0.00".
    if (intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos) negative = false;
  } else {
    intPart = "0";
    fracPart.assign(decimals, '0');
  }
  std::string out = negative ? "-" : "";
  out += intPart;
  if (decimals > 0) {
    out += decimalSeparator;
    out += fracPart;
  }
  return out;
}

double RoundHalfAway(double value, int decimals) {
  // Rounds by printing with FormatFixed and reading the text back, so the result follows its
  // 15-digit rounding.
  return *TryParseDecimal(FormatFixed(value, decimals));
}

std::string FormatBrazilian(double value, int decimals) {
  std::string fixed = FormatFixed(value, decimals, ',');
  std::size_t start = fixed[0] == '-' ? 1 : 0;
  std::size_t end = fixed.find(',');
  if (end == std::string::npos) end = fixed.size();
  std::string grouped;
  // left counts the integer digits still to come; a '.' follows each digit with a multiple of
  // three to its right, so 1234567.891 with two places gives "1.234.567,89".
  for (std::size_t i = start; i < end; ++i) {
    grouped += fixed[i];
    const std::size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) grouped += '.';
  }
  return fixed.substr(0, start) + grouped + fixed.substr(end);
}

}  // namespace quenlo::platform
