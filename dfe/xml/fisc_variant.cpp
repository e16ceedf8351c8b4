/*
 * Converts the variant's held value into text, numbers, dates and Booleans, and renders doubles in
 * plain decimal notation with 15 significant digits. Each Try method returns nullopt when its
 * conversion fails, and the matching As method wraps it and raises platform::Exception instead.
 * For values that are not text, TryAsDateTime and AsBoolean fall back on TryAsDouble, so a number
 * becomes a date as a day count and a Boolean as a nonzero test. Text is trimmed before parsing
 * and may use "." or "," as the decimal separator.
 */
#include "dfe/xml/fisc_variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {

std::string FloatToText15(double value, char decimalSeparator) {
  // Non-finite values get fixed words, because the digit handling below expects an exponent.
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
  // Negative zero also compares equal to 0.0, so "-0" is never produced.
  if (value == 0.0) return "0";
  char buf[64];
  // d.dddddddddddddde+XX: 15 significant digits, rounded by the library.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string sci(buf, res.ptr);
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const std::size_t e = sci.find('e');
  // The leading digit is joined to the 14 digits after the point, and the trailing zeros are then
  // dropped. For example, "1.23400000000000e+02" gives digits "1234" and exp10 2.
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
  const int exp10 = std::atoi(sci.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string intPart, fracPart;
  // A negative exponent puts zeros between the point and the digits. For example, digits "5" with
  // exp10 -3 gives "0" and "005", which is 0.005.
  if (exp10 < 0) {
    intPart = "0";
    fracPart = std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
  } else if (static_cast<std::size_t>(exp10) + 1 >= digits.size()) {
    // When the exponent reaches past the digits, zeros are padded on. For example, digits "12"
    // with exp10 5 gives "120000".
    intPart = digits + std::string(exp10 + 1 - digits.size(), '0');
  } else {
    // Otherwise the point falls inside the digits. For example, "1234" with exp10 2 gives "123"
    // and "4".
    intPart = digits.substr(0, exp10 + 1);
    fracPart = digits.substr(exp10 + 1);
  }
  std::string out = negative ? "-" : "";
  out += intPart;
  if (!fracPart.empty()) {
    out += decimalSeparator;
    out += fracPart;
  }
  return out;
}

namespace {
std::optional<double> TextToDouble(const std::string& text) {
  const std::string t = platform::Trim(text);
  if (t.empty()) return std::nullopt;
  // The dot reading is tried first, and the comma reading only when the dot reading fails.
  if (auto v = platform::TryParseDecimal(t, '.')) return v;
  return platform::TryParseDecimal(t, ',');
}
}  // namespace

std::string TFiscVariant::AsString() const {
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&value_)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&value_)) return FloatToText15(*d);
  if (auto* b = std::get_if<bool>(&value_)) return *b ? "True" : "False";
  if (auto* dt = std::get_if<platform::DateTime>(&value_)) {
    // The fraction of the day count holds the time. A whole day count prints only the date, and a
    // zero whole part prints only the time. An exact 0.0 has no fraction, so it prints as a date.
    const double frac = dt->value - std::trunc(dt->value);
    if (frac == 0.0) return dt->Format("dd/mm/yyyy");
    if (std::trunc(dt->value) == 0.0) return dt->Format("hh:nn:ss");
    return dt->Format("dd/mm/yyyy hh:nn:ss");
  }
  return "";
}

std::optional<double> TFiscVariant::TryAsDouble() const {
  if (auto* s = std::get_if<std::string>(&value_)) return TextToDouble(*s);
  if (auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&value_)) return *d;
  // True maps to -1, which TryAsInt64 also uses, and AsBoolean treats any nonzero value as true.
  if (auto* b = std::get_if<bool>(&value_)) return *b ? -1.0 : 0.0;
  if (auto* dt = std::get_if<platform::DateTime>(&value_)) return dt->value;
  return 0.0;  // null counts as zero, as the platform's conversions do
}

std::optional<std::int64_t> TFiscVariant::TryAsInt64() const {
  if (auto* s = std::get_if<std::string>(&value_)) return platform::TryParseInt(platform::Trim(*s));
  if (auto* i = std::get_if<std::int64_t>(&value_)) return *i;
  if (auto* d = std::get_if<double>(&value_)) {
    // Magnitudes of 9.2e18 or more are refused, so the rounded value stays inside the int64 range.
    if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) return std::nullopt;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<std::int64_t>(std::llround(*d));
  }
  if (auto* b = std::get_if<bool>(&value_)) return *b ? -1 : 0;
  // The cast truncates toward zero, so the time of day is dropped.
  if (auto* dt = std::get_if<platform::DateTime>(&value_)) return static_cast<std::int64_t>(dt->value);
  return 0;
}

std::optional<platform::DateTime> TFiscVariant::TryAsDateTime() const {
  if (auto* dt = std::get_if<platform::DateTime>(&value_)) return *dt;
  if (auto* s = std::get_if<std::string>(&value_)) {
    const std::string t = platform::Trim(*s);
    if (t.empty()) return std::nullopt;
    // The Brazilian day-first form is tried before the ISO form.
    if (auto v = platform::TryParseBrazilianDate(t)) return v;
    return platform::TryParseIsoDate(t);
  }
  // Booleans are refused here, even though TryAsDouble would give them -1 or 0.
  if (IsBoolean()) return std::nullopt;
  // Null reaches this point as 0.0 and so yields the zero DateTime.
  if (auto d = TryAsDouble()) return platform::DateTime(*d);
  return std::nullopt;
}

double TFiscVariant::AsDouble() const {
  if (auto v = TryAsDouble()) return *v;
  throw platform::Exception("Could not convert variant of type (String) into type (Double)");
}

std::int64_t TFiscVariant::AsInt64() const {
  if (auto v = TryAsInt64()) return *v;
  throw platform::Exception("Could not convert variant of type (String) into type (Int64)");
}

platform::DateTime TFiscVariant::AsDateTime() const {
  if (auto v = TryAsDateTime()) return *v;
  throw platform::Exception("Could not convert variant of type (String) into type (Date)");
}

bool TFiscVariant::AsBoolean() const {
  if (auto* b = std::get_if<bool>(&value_)) return *b;
  if (auto* s = std::get_if<std::string>(&value_)) {
    // The match ignores case, and blank text counts as false. Any other text goes on to the number
    // reading, so "0" is false, "2,5" is true, and unparseable text raises.
    const std::string l = platform::LowerAscii(platform::Trim(*s));
    if (l == "true") return true;
    if (l == "false" || l.empty()) return false;
  }
  if (auto d = TryAsDouble()) return *d != 0.0;
  throw platform::Exception("Could not convert variant of type (String) into type (Boolean)");
}

}  // namespace quenlo
