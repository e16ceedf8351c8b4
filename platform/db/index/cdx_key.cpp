/*
 * Turns values into index key bytes and back. Numbers and dates for numeric tags become 8
 * big-endian bytes whose unsigned byte order is numeric order. Character, logical and date values
 * for character tags become blank-padded text. DecodeNumericKey undoes the numeric transform, and
 * JulianToDtos shares the date text used for character keys.
 */
#include "platform/db/index/cdx_key.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/db/db_error.h"

namespace quenlo::platform::db {

std::string EncodeNumericKey(double value) {
  // -0 compares equal to 0 but has its sign bit set, so without this it would be inverted below
  // and sort apart from +0 as a second key for one value.
  if (value == 0) value = 0;  // -0 and +0 are one key
  auto bits = std::bit_cast<std::uint64_t>(value);
  // Setting the top bit lifts every nonnegative value above every negative one, and positive IEEE
  // patterns already grow with the value. Inverting a negative reverses its order, so -2 sorts
  // below -1. For example, 1.0 (0x3FF0...) becomes 0xBFF0..., and -1.0 (0xBFF0...) becomes
  // 0x400F...F.
  bits = value >= 0 ? bits | (std::uint64_t{1} << 63) : ~bits;
  std::string key(kNumericKeyLength, '\0');
  // The most significant byte goes first so that byte-by-byte comparison equals integer
  // comparison.
  for (int i = 0; i < kNumericKeyLength; ++i) key[i] = static_cast<char>(bits >> (56 - 8 * i));
  return key;
}

double DecodeNumericKey(std::string_view key) {
  if (key.size() != kNumericKeyLength) throw DbError("Uma chave de índice numérica deve ter 8 bytes");
  std::uint64_t bits = 0;
  for (int i = 0; i < kNumericKeyLength; ++i) bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  // A set top bit means the value was nonnegative, so only that bit is cleared. Otherwise every
  // bit was inverted, and inverting again restores it.
  bits = (bits >> 63) != 0 ? bits & ~(std::uint64_t{1} << 63) : ~bits;
  return std::bit_cast<double>(bits);
}

namespace {
// "YYYYMMDD" of a Julian day number; blanks for the empty date (0).
std::string DateText(std::int32_t julian) {
  // A zero or negative day number is the empty date, so it gets 8 blanks that sort before any
  // digits.
  if (julian <= 0) return std::string(8, ' ');
  // Fliegel and Van Flandern's conversion from a Julian day number.
  std::int64_t l = julian + 68569;
  // Worked: julian 2451545 gives l=2520114, n=68, l=36465, i=99, l=337, j=11, day=1, month=1,
  // year=2000, so the text is "20000101".
  std::int64_t n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  std::int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  std::int64_t j = 80 * l / 2447;
  std::int64_t day = l - 2447 * j / 80;
  l = j / 11;
  std::int64_t month = j + 2 - 12 * l;
  std::int64_t year = 100 * (n - 49) + i + l;
  // Years that need more or fewer than four digits also give blanks, so the text is always 8
  // bytes.
  if (year < 0 || year > 9999) return std::string(8, ' ');
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(year), static_cast<int>(month),
                static_cast<int>(day));
  return text;
}

std::string Fit(std::string text, int length) {
  // resize pads with blanks or truncates, so every character key is exactly keyLength bytes.
  text.resize(static_cast<std::size_t>(length), ' ');
  return text;
}
}  // namespace

std::string KeyFromValue(const XValue& value, bool characterKey, int keyLength) {
  using Kind = XValue::Kind;
  // Numeric and date tags take only numbers and dates. A date uses its Julian day number, so dates
  // order by day.
  if (!characterKey) {
    switch (value.kind) {
      case Kind::Numeric: return EncodeNumericKey(value.number);
      case Kind::Date: return EncodeNumericKey(value.julian);
      default: throw DbError("Um texto ou valor lógico não pode ser procurado num índice numérico ou de data");
    }
  }
  switch (value.kind) {
    case Kind::Character: return Fit(value.text, keyLength);
    case Kind::Logical: return Fit(value.logical ? "T" : "F", keyLength);
    // On a character tag a date becomes its "YYYYMMDD" text, whose byte order is chronological.
    case Kind::Date: return Fit(DateText(value.julian), keyLength);
    default: throw DbError("Um número não pode ser procurado num índice de caracteres");
  }
}


std::string JulianToDtos(std::int32_t julian) { return DateText(julian); }

}  // namespace quenlo::platform::db
