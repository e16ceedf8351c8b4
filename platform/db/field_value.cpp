/*
 * Implements FieldValue's factories, its typed readers and its equality. Each factory sets kind
 * and the single member that kind uses. Each reader switches on kind, treats NULL as the empty or
 * zero value of its target type, and raises DbError for text it cannot read. Numbers read from
 * text accept either decimal separator, and numbers turned into text use a decimal comma.
 */
#include "platform/db/field_value.h"

#include <cmath>

#include "platform/db/db_error.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo::platform::db {
namespace {

// A number written by a user or a service: '.' or ',' as decimal separator.
std::optional<double> ParseLooseNumber(std::string_view text) {
  // Blank text reads as 0. A dot parse is tried first, and a comma parse only when the text has no
  // dot. Text that contains a dot and fails the dot parse is therefore no number.
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return 0.0;
  if (auto v = TryParseDecimal(trimmed, '.')) return v;
  if (trimmed.find('.') == std::string::npos) return TryParseDecimal(trimmed, ',');
  return std::nullopt;
}

std::string ShortestNumberText(double value) {
  // A whole value below 1e15 prints with no decimals, so 42.0 gives "42". Anything else gets ten
  // decimals, then trailing zeros and a bare point are dropped and the point becomes a comma, so
  // 2.5 gives "2,5".
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    return FormatFixed(value, 0);
  // Up to 15 significant digits, trailing zeros dropped, decimal comma.
  std::string text = FormatFixed(value, 10);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

// Marked [[noreturn]] so that AsInteger and AsFloat can end a case with this call.
[[noreturn]] void NotANumber(std::string_view text) {
  throw DbError("'" + std::string(text) + "' não é um valor numérico válido");
}

}  // namespace

FieldValue FieldValue::FromText(std::string_view text) {
  FieldValue v;
  v.kind = Kind::Text;
  v.text = std::string(text);
  return v;
}
FieldValue FieldValue::FromInteger(std::int64_t value) {
  FieldValue v;
  v.kind = Kind::Integer;
  v.integer = value;
  return v;
}
FieldValue FieldValue::FromFloat(double value) {
  FieldValue v;
  v.kind = Kind::Float;
  v.number = value;
  return v;
}
FieldValue FieldValue::FromMoney(Money value) {
  FieldValue v;
  v.kind = Kind::Currency;
  v.money = value;
  return v;
}
FieldValue FieldValue::FromDate(DateTime value) {
  FieldValue v;
  v.kind = Kind::Date;
  // DateOnly drops the time of day here, while FromDateTime keeps it.
  v.date = value.DateOnly();
  return v;
}
FieldValue FieldValue::FromDateTime(DateTime value) {
  FieldValue v;
  v.kind = Kind::DateTime;
  v.date = value;
  return v;
}
FieldValue FieldValue::FromBool(bool value) {
  FieldValue v;
  v.kind = Kind::Logical;
  v.logical = value;
  return v;
}
FieldValue FieldValue::FromBinary(std::string bytes) {
  FieldValue v;
  v.kind = Kind::Binary;
  v.text = std::move(bytes);
  return v;
}

std::string FieldValue::AsString() const {
  switch (kind) {
    case Kind::Null: return {};
    case Kind::Text:
    case Kind::Binary: return text;
    case Kind::Integer: return std::to_string(integer);
    case Kind::Float: return ShortestNumberText(number);
    case Kind::Currency: return ShortestNumberText(money.ToDouble());
    // A zero date gives empty text, the same as NULL.
    case Kind::Date: return date.IsZero() ? std::string() : date.Format("dd/mm/yyyy");
    case Kind::DateTime: return date.IsZero() ? std::string() : date.Format("dd/mm/yyyy hh:nn:ss");
    case Kind::Logical: return logical ? "True" : "False";
  }
  return {};
}

std::int64_t FieldValue::AsInteger() const {
  switch (kind) {
    case Kind::Null: return 0;
    case Kind::Integer: return integer;
    // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    case Kind::Float: return static_cast<std::int64_t>(std::llround(number));
    case Kind::Currency: return static_cast<std::int64_t>(std::llround(money.ToDouble()));
    case Kind::Logical: return logical ? 1 : 0;
    case Kind::Date:
    // A date gives its whole day count, floored so that a fractional negative value rounds down.
    case Kind::DateTime: return static_cast<std::int64_t>(std::floor(date.value));
    case Kind::Text:
    case Kind::Binary: {
      const std::string trimmed = Trim(text);
      if (trimmed.empty()) return 0;
      // Unlike AsFloat, text is read with TryParseInt and no comma fallback. A failed parse raises
      // DbError, while blank text gives 0.
      if (auto v = TryParseInt(trimmed)) return *v;
      NotANumber(text);
    }
  }
  return 0;
}

double FieldValue::AsFloat() const {
  switch (kind) {
    case Kind::Null: return 0;
    case Kind::Integer: return static_cast<double>(integer);
    case Kind::Float: return number;
    case Kind::Currency: return money.ToDouble();
    case Kind::Logical: return logical ? 1 : 0;
    case Kind::Date:
    case Kind::DateTime: return date.value;
    case Kind::Text:
    case Kind::Binary:
      // Blank text gives 0 through ParseLooseNumber.
      if (auto v = ParseLooseNumber(text)) return *v;
      NotANumber(text);
  }
  return 0;
}

Money FieldValue::AsCurrency() const {
  if (kind == Kind::Currency) return money;
  // Integers are scaled exactly by Money::kScale. Other kinds go through AsFloat, so NULL gives
  // zero money and text that is no number raises DbError.
  if (kind == Kind::Integer) return Money::FromUnits(integer * Money::kScale);
  return Money::FromDouble(AsFloat());
}

DateTime FieldValue::AsDateTime() const {
  switch (kind) {
    case Kind::Null: return DateTime();
    case Kind::Date:
    case Kind::DateTime: return date;
    case Kind::Text: {
      const std::string trimmed = Trim(text);
      if (trimmed.empty()) return DateTime();
      // The Brazilian form is tried before ISO. Blank text gives the zero date, like NULL.
      if (auto d = TryParseBrazilianDate(trimmed)) return *d;
      if (auto d = TryParseIsoDate(trimmed)) return *d;
      throw DbError("'" + text + "' não é uma data válida");
    }
    // Numbers, money, logicals and binary become a DateTime of that many days through AsFloat, so
    // binary that is no number raises DbError.
    default: return DateTime(AsFloat());
  }
}

bool FieldValue::AsBoolean() const {
  switch (kind) {
    case Kind::Null: return false;
    case Kind::Logical: return logical;
    case Kind::Text: {
      // Matched without case after trimming. Blank reads as false, and any word not listed raises
      // DbError.
      const std::string t = UpperAscii(Trim(text));
      if (t == "T" || t == "TRUE" || t == "S" || t == "Y" || t == "1") return true;
      if (t.empty() || t == "F" || t == "FALSE" || t == "N" || t == "0") return false;
      throw DbError("'" + text + "' não é um valor lógico válido");
    }
    // Other kinds are true when non-zero, and binary goes through AsFloat, which may raise
    // DbError.
    default: return AsFloat() != 0;
  }
}

bool operator==(const FieldValue& a, const FieldValue& b) {
  // Kinds must match, so Integer 1 differs from Float 1.0, and a Date differs from a DateTime on
  // the same day. Floats compare with ==, so NaN never equals itself.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case FieldValue::Kind::Null: return true;
    case FieldValue::Kind::Text:
    case FieldValue::Kind::Binary: return a.text == b.text;
    case FieldValue::Kind::Integer: return a.integer == b.integer;
    case FieldValue::Kind::Float: return a.number == b.number;
    case FieldValue::Kind::Currency: return a.money == b.money;
    case FieldValue::Kind::Date:
    case FieldValue::Kind::DateTime: return a.date == b.date;
    case FieldValue::Kind::Logical: return a.logical == b.logical;
  }
  return false;
}

}  // namespace quenlo::platform::db
