#pragma once
// A field's value as the program sees it: UTF-8 text, numbers, dates, money.
// The typed readers (AsString, AsInteger...) follow the ERP client's rules so
// callers can read any column the way the program always did.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/datetime.h"
#include "platform/text/money.h"

namespace quenlo::platform::db {

struct FieldValue {
  enum class Kind { Null, Text, Integer, Float, Currency, Date, DateTime, Logical, Binary };
  Kind kind = Kind::Null;
  std::string text;        // Text (UTF-8), Binary (raw bytes)
  std::int64_t integer = 0;
  double number = 0;       // Float
  Money money;             // Currency
  DateTime date;           // Date, DateTime
  bool logical = false;

  static FieldValue Null() { return {}; }
  static FieldValue FromText(std::string_view text);
  static FieldValue FromInteger(std::int64_t value);
  static FieldValue FromFloat(double value);
  static FieldValue FromMoney(Money value);
  static FieldValue FromDate(DateTime value);      // time of day dropped
  static FieldValue FromDateTime(DateTime value);
  static FieldValue FromBool(bool value);
  static FieldValue FromBinary(std::string bytes);

  bool IsNull() const { return kind == Kind::Null; }
  bool IsNumeric() const { return kind == Kind::Integer || kind == Kind::Float || kind == Kind::Currency; }

  // Conversions. Dates read as text "dd/mm/yyyy" (with " hh:nn:ss" for a
  // date-time), numbers with the Brazilian decimal comma, logicals as
  // "True"/"False", NULL as "". Reading a text that is no number as a number
  // raises DbError.
  std::string AsString() const;
  std::int64_t AsInteger() const;  // floats rounded half away from zero
  double AsFloat() const;
  Money AsCurrency() const;
  DateTime AsDateTime() const;     // NULL gives the zero date
  bool AsBoolean() const;
};

bool operator==(const FieldValue& a, const FieldValue& b);

}  // namespace quenlo::platform::db
