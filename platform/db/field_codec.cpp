/*
 * Converts between the raw bytes of a DBF field and FieldValue in both directions, and also
 * handles the block numbers of memo fields and the XValue form that index expressions read.
 * DecodeField switches on the field's type letter. Text goes through the table's code page to
 * UTF-8, N and F are parsed from right-aligned ASCII, D from eight digits, and I, B, Y and T from
 * little-endian binary. EncodeField reverses each case and raises DbError, suffixed by Where with
 * the table and field, when a value cannot be stored. ToXValue reuses DecodeField for dates,
 * logicals and numbers.
 */
#include "platform/db/field_codec.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/db/db_error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/text/number.h"

namespace quenlo::platform::db {
namespace {

// Assembles four bytes least significant first by walking from the highest byte down and shifting
// left. For example, bytes 01 02 00 00 give 513, and FF FF FF FF reads as -1 once cast to signed.
// It reads b[0..3] without a size check, so callers pass at least four bytes.
std::int32_t GetLe32(std::string_view b) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}
// Same as GetLe32 over eight bytes; used for Currency units.
std::int64_t GetLe64(std::string_view b) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
  return static_cast<std::int64_t>(v);
}
// Appends the low `bytes` bytes of v, least significant first; higher bytes are dropped, so
// PutLe(out, 0x1234, 1) appends only 0x34.
void PutLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Spaces and NUL both count as blank, and an empty view is blank too.
bool AllBlank(std::string_view b) {
  for (char c : b)
    if (c != ' ' && c != '\0') return false;
  return true;
}

// Needs exactly eight ASCII digits, split 4-2-2 into year, month and day. Any other length, an
// all-blank field or any non-digit gives no date. DateTime::TryEncode decides whether the three
// numbers form a real date.
std::optional<DateTime> ParseDtos(std::string_view b) {
  if (b.size() != 8 || AllBlank(b)) return std::nullopt;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t pos = 0;
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < widths[p]; ++i, ++pos) {
      if (b[pos] < '0' || b[pos] > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (b[pos] - '0');
    }
  }
  return DateTime::TryEncode(parts[0], parts[1], parts[2]);
}

// Inverse of ParseDtos: zero-padded year, month and day with no separators. EncodeField checks the
// day range before calling it.
std::string Dtos(DateTime d) {
  const DateParts p = d.Parts();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", p.year, p.month, p.day);
  return buf;
}

// Suffix added to every error message in this file so that it names the table and the field.
std::string Where(const DbfField& field, const std::string& table) {
  return " (tabela " + table + ", campo " + field.name + ")";
}

// Parses a number given as text (either decimal separator).
double NumberOf(const FieldValue& value, const DbfField& field, const std::string& table) {
  // Re-raises AsFloat's DbError with the table and field. AsFloat rejects only Text and Binary
  // values, and for both of those value.text holds the offending bytes.
  try {
    return value.AsFloat();
  } catch (const DbError&) {
    throw DbError("Valor '" + value.text + "' não é numérico" + Where(field, table));
  }
}

// AsDateTime raises for text that no date parser accepts, and through AsFloat for binary that is
// no number.
DateTime DateOf(const FieldValue& value, const DbfField& field, const std::string& table) {
  try {
    return value.AsDateTime();
  } catch (const DbError&) {
    throw DbError("Valor '" + value.text + "' não é uma data" + Where(field, table));
  }
}

// floor drops the time of day, so a fractional negative value goes to the earlier day. The day
// count is then shifted by kJulianOfDayZero, so day 0 becomes that Julian number.
std::int32_t JulianOf(DateTime d) {
  return static_cast<std::int32_t>(std::floor(d.value)) + kJulianOfDayZero;
}

}  // namespace

// b holds field.width bytes. Memo types are not decoded here, and unknown type letters come back
// as Binary holding the raw bytes.
FieldValue DecodeField(const DbfField& field, std::string_view b, int codePage) {
  switch (field.type) {
    case 'C':
    case 'V':
      // Only trailing spaces are dropped, before the code-page conversion; leading spaces stay.
      return FieldValue::FromText(CodePageToUtf8(TrimRight(b), codePage));
    case 'N':
    case 'F': {
      const std::string t = Trim(b);
      if (t.empty()) return FieldValue::Null();
      // Numbers inside the file are parsed with '.' only, unlike the loose parsing of user text.
      auto v = TryParseDecimal(t, '.');
      // Overflow marks ("****") and other damage read as NULL, as the ERP shows them.
      if (!v || !std::isfinite(*v)) return FieldValue::Null();
      // A whole value in a field with no decimals comes back as Integer, so "   42" gives Integer
      // 42, while the same digits in a field with decimals stay Float. The 9e15 bound keeps the
      // cast to int64 in range.
      if (field.decimals == 0 && std::fabs(*v) < 9e15 && *v == std::floor(*v))
        return FieldValue::FromInteger(static_cast<std::int64_t>(*v));
      return FieldValue::FromFloat(*v);
    }
    case 'D': {
      auto d = ParseDtos(b);
      return d ? FieldValue::FromDate(*d) : FieldValue::Null();
    }
    case 'L':
      // Only the first byte decides. A blank or any letter not listed reads as NULL.
      switch (b[0]) {
        case 'T': case 't': case 'Y': case 'y': return FieldValue::FromBool(true);
        case 'F': case 'f': case 'N': case 'n': return FieldValue::FromBool(false);
        default: return FieldValue::Null();
      }
    // The '+' type is read exactly like 'I': signed 32-bit, little-endian.
    case 'I':
    case '+':
      return FieldValue::FromInteger(GetLe32(b));
    case 'B': {
      double d;
      // The eight bytes are copied as a native double, so they are read in the host's byte order.
      std::memcpy(&d, b.data(), 8);
      return FieldValue::FromFloat(d);
    }
    case 'Y':
      // The signed 64-bit value is taken as Money units with no scaling.
      return FieldValue::FromMoney(Money::FromUnits(GetLe64(b)));
    case 'T':
    case '@': {
      // The first four bytes are a Julian day number and the next four are milliseconds since
      // midnight. Both zero is the empty date-time.
      const std::int32_t julian = GetLe32(b.substr(0, 4));
      const std::int32_t ms = GetLe32(b.substr(4, 4));
      if (julian == 0 && ms == 0) return FieldValue::Null();
      // A millisecond count outside a single day reads as NULL instead of spilling into the next
      // day.
      if (ms < 0 || ms >= 86'400'000) return FieldValue::Null();
      // For example, julian = kJulianOfDayZero + 1 with ms = 3'600'000 gives day 1, one hour in.
      const std::int64_t days = static_cast<std::int64_t>(julian) - kJulianOfDayZero;
      return FieldValue::FromDateTime(DateTime::FromTotalMilliseconds(days * 86'400'000LL + ms));
    }
    default:
      return FieldValue::FromBinary(std::string(b));
  }
}

// Width 4 holds a little-endian binary block number; any other width holds right-aligned ASCII
// digits. Blank text, a non-digit, or a value above 32 bits gives 0, which means no memo.
std::uint32_t DecodeMemoBlock(const DbfField& field, std::string_view b) {
  if (field.width == 4) return static_cast<std::uint32_t>(GetLe32(b));
  const std::string t = Trim(b);
  if (t.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // The check runs after every digit, so a ten-digit value above 4294967295 gives 0 instead of
    // wrapping.
    if (v > 0xFFFFFFFFull) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

// Inverse of DecodeMemoBlock. In a text-width field, block 0 is written as all spaces, which
// decodes back to 0. Other blocks are right-aligned, so 57 in width 10 gives eight spaces followed
// by "57".
std::string EncodeMemoBlock(const DbfField& field, std::uint32_t block) {
  std::string out;
  if (field.width == 4) {
    PutLe(out, block, 4);
    return out;
  }
  if (block == 0) return std::string(static_cast<std::size_t>(field.width), ' ');
  std::string digits = std::to_string(block);
  return std::string(static_cast<std::size_t>(field.width) - digits.size(), ' ') + digits;
}

std::string EncodeField(const DbfField& field, const FieldValue& value, int codePage,
                        const std::string& table) {
  const auto width = static_cast<std::size_t>(field.width);
  switch (field.type) {
    case 'C':
    case 'V': {
      // NULL gives an empty text. Non-text values go through AsString first, so a Float is stored
      // with a decimal comma.
      std::string bytes = value.IsNull() ? std::string() : Utf8ToCodePage(value.AsString(), codePage);
      if (bytes.size() > width) bytes.resize(width);  // the ERP cuts long texts to the field
      // Short text is padded with trailing spaces, which DecodeField's TrimRight removes again.
      bytes.resize(width, ' ');
      return bytes;
    }
    case 'N':
    case 'F': {
      // NULL and blank text both write an all-space field, which DecodeField reads back as NULL.
      if (value.IsNull()) return std::string(width, ' ');
      if (value.kind == FieldValue::Kind::Text && Trim(value.text).empty()) return std::string(width, ' ');
      const double v = NumberOf(value, field, table);
      if (!std::isfinite(v)) throw DbError("Valor numérico inválido" + Where(field, table));
      // The number is formatted to the field's decimals and right-aligned. For example, 3.5 in an
      // N(6,2) field gives "  3.50". A result wider than the field raises DbError.
      std::string text = FormatFixed(v, field.decimals);
      if (text.size() > width)
        throw DbError("Valor " + text + " não cabe no campo de tamanho " + std::to_string(field.width) +
                      "," + std::to_string(field.decimals) + Where(field, table));
      return std::string(width - text.size(), ' ') + text;
    }
    case 'D': {
      if (value.IsNull()) return std::string(8, ' ');
      if (value.kind == FieldValue::Kind::Text && Trim(value.text).empty()) return std::string(8, ' ');
      const DateTime d = DateOf(value, field, table);
      // A zero DateTime is written blank like NULL, so it reads back as NULL.
      if (d.IsZero()) return std::string(8, ' ');
      // Day values outside this range raise DbError before they reach Dtos.
      if (d.value < -693593 || d.value > 2958465) throw DbError("Data fora do intervalo" + Where(field, table));
      return Dtos(d);
    }
    case 'L':
      // NULL is a single space, which DecodeField's default case reads as NULL.
      if (value.IsNull()) return " ";
      try {
        return value.AsBoolean() ? "T" : "F";
      } catch (const DbError&) {
        throw DbError("Valor '" + value.text + "' não é lógico" + Where(field, table));
      }
    case 'I': {
      if (value.IsNull()) return std::string(4, '\0');
      // Integer values keep their exact value. Any other value is read as a number and rounded to
      // the nearest whole number.
      const double v = value.kind == FieldValue::Kind::Integer ? static_cast<double>(value.integer)
                                                               : std::round(NumberOf(value, field, table));
      // The range test is negated so that NaN fails it as well.
      if (!(v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()))
        throw DbError("Valor fora do intervalo de um inteiro" + Where(field, table));
      std::string out;
      PutLe(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)), 4);
      return out;
    }
    case 'B': {
      // NULL is written as 0.0, because this type has no blank form here.
      const double v = value.IsNull() ? 0.0 : NumberOf(value, field, table);
      std::string out(8, '\0');
      std::memcpy(out.data(), &v, 8);
      return out;
    }
    case 'Y': {
      Money m;
      if (!value.IsNull()) {
        // Currency values keep their units exactly. Any other value goes through a double that
        // must stay below 9.2e14 in magnitude before Money::FromDouble.
        if (value.kind == FieldValue::Kind::Currency) {
          m = value.money;
        } else {
          const double v = NumberOf(value, field, table);
          if (!(std::fabs(v) < 9.2e14)) throw DbError("Valor fora do intervalo de moeda" + Where(field, table));
          m = Money::FromDouble(v);
        }
      }
      std::string out;
      PutLe(out, static_cast<std::uint64_t>(m.units), 8);
      return out;
    }
    case 'T': {
      std::string out;
      // NULL and the zero date both write eight zero bytes, which DecodeField reads back as NULL.
      if (value.IsNull()) return std::string(8, '\0');
      const DateTime d = DateOf(value, field, table);
      if (d.IsZero()) return std::string(8, '\0');
      const std::int64_t total = d.TotalMilliseconds();
      // Division truncates toward zero, so a negative remainder borrows one day. For example, -1
      // ms gives day -1 and 86'399'999 ms.
      std::int64_t days = total / 86'400'000LL;
      std::int64_t ms = total % 86'400'000LL;
      if (ms < 0) {
        ms += 86'400'000LL;
        --days;
      }
      PutLe(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(days + kJulianOfDayZero)), 4);
      PutLe(out, static_cast<std::uint32_t>(ms), 4);
      return out;
    }
    // Memo types, '@' and unknown type letters cannot be written through this function.
    default:
      throw DbError("Tipo de campo '" + std::string(1, field.type) + "' não pode ser gravado" +
                    Where(field, table));
  }
}

XValue ToXValue(const DbfField& field, std::string_view b, int codePage) {
  XValue x;
  x.width = field.width;
  x.decimals = field.decimals;
  switch (field.type) {
    case 'C':
    case 'V':
      x.kind = XValue::Kind::Character;
      // Character fields keep their raw bytes, untrimmed and not converted from the code page.
      x.text = std::string(b);
      return x;
    case 'D':
    case 'T': {
      x.kind = XValue::Kind::Date;
      const FieldValue v = DecodeField(field, b, codePage);
      // Empty dates become Julian 0, and date-times lose their time of day through JulianOf.
      x.julian = v.IsNull() ? 0 : JulianOf(v.date);
      return x;
    }
    case 'L':
      x.kind = XValue::Kind::Logical;
      // A NULL logical becomes false through AsBoolean.
      x.logical = DecodeField(field, b, codePage).AsBoolean();
      return x;
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
    case '+':
      x.kind = XValue::Kind::Numeric;
      // A NULL number becomes 0 through AsFloat.
      x.number = DecodeField(field, b, codePage).AsFloat();
      return x;
    default:
      // Every other type letter, memos included, keeps its raw bytes as Character.
      x.kind = XValue::Kind::Character;
      x.text = std::string(b);
      return x;
  }
}

}  // namespace quenlo::platform::db
