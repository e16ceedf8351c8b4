#pragma once
// A loosely typed field value, as the writer takes it and the readers return
// it: nothing, text, integer, floating-point number, Boolean or date-time.
// Conversions follow the platform's rules and never depend on the locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/text/datetime.h"

namespace quenlo {

class TFiscVariant {
 public:
  TFiscVariant() = default;
  TFiscVariant(std::string text) : value_(std::move(text)) {}
  TFiscVariant(const char* text) : value_(std::string(text ? text : "")) {}
  TFiscVariant(std::string_view text) : value_(std::string(text)) {}
  // Every integer type is held as a 64-bit integer, every floating-point
  // type as a double.
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  TFiscVariant(T number) : value_(static_cast<std::int64_t>(number)) {}
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  TFiscVariant(T number) : value_(static_cast<double>(number)) {}
  TFiscVariant(bool flag) : value_(flag) {}
  TFiscVariant(platform::DateTime date) : value_(date) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool IsText() const { return std::holds_alternative<std::string>(value_); }
  bool IsInteger() const { return std::holds_alternative<std::int64_t>(value_); }
  bool IsFloat() const { return std::holds_alternative<double>(value_); }
  bool IsBoolean() const { return std::holds_alternative<bool>(value_); }
  bool IsDate() const { return std::holds_alternative<platform::DateTime>(value_); }

  // Text form: null gives "", numbers their shortest form on 15 significant
  // digits with "." as separator, Booleans "True"/"False", dates
  // "dd/mm/yyyy" (with " hh:nn:ss" when there is a time).
  std::string AsString() const;
  // Number form; text is read with "." or "," as separator. nullopt when the
  // value is not a number.
  std::optional<double> TryAsDouble() const;
  std::optional<std::int64_t> TryAsInt64() const;
  // Date form; text is read as "dd/mm/yyyy[ hh:nn[:ss]]" or
  // "yyyy-mm-dd[Thh:nn[:ss]]", numbers as day counts. nullopt when not a date.
  std::optional<platform::DateTime> TryAsDateTime() const;
  // Same, raising platform::Exception when the value can't be converted.
  double AsDouble() const;
  std::int64_t AsInt64() const;
  platform::DateTime AsDateTime() const;
  bool AsBoolean() const;

  friend bool operator==(const TFiscVariant&, const TFiscVariant&) = default;

 private:
  std::variant<std::monostate, std::string, std::int64_t, double, bool, platform::DateTime> value_;
};

// A floating-point number in plain decimal notation with at most 15
// significant digits, trailing zeros dropped ("0.3" for 0.1+0.2, "12.34").
std::string FloatToText15(double value, char decimalSeparator = '.');

}  // namespace quenlo
