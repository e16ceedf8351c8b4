#pragma once
// A column of a query or table as the program reads and writes it:
// FieldByName("X").AsString(), SetAsString(...).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/field_value.h"

namespace quenlo::platform::db {

// What a field reads its value from and writes it to.
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  virtual FieldValue GetFieldValue(int index) const = 0;
  virtual void SetFieldValue(int index, const FieldValue& value) = 0;
};

class Field {
 public:
  Field(FieldSource& source, int index, std::string name, char type, int size, int decimals)
      : source_(&source), index_(index), name_(std::move(name)), type_(type), size_(size), decimals_(decimals) {}

  const std::string& FieldName() const { return name_; }
  // The xBase type letter of a table column; for query columns of
  // expressions the kind of the first value ('N' numbers, 'C' text...).
  char DataType() const { return type_; }
  int Size() const { return size_; }
  int Decimals() const { return decimals_; }

  FieldValue Value() const { return source_->GetFieldValue(index_); }
  bool IsNull() const { return Value().IsNull(); }
  std::string AsString() const { return Value().AsString(); }
  std::int64_t AsInteger() const { return Value().AsInteger(); }
  double AsFloat() const { return Value().AsFloat(); }
  Money AsCurrency() const { return Value().AsCurrency(); }
  DateTime AsDateTime() const { return Value().AsDateTime(); }
  bool AsBoolean() const { return Value().AsBoolean(); }

  // Only for tables in edit or insert state; DbError otherwise and when the
  // value does not fit the column.
  void SetValue(const FieldValue& value) { source_->SetFieldValue(index_, value); }
  void SetAsString(std::string_view text) { SetValue(FieldValue::FromText(text)); }
  void SetAsInteger(std::int64_t value) { SetValue(FieldValue::FromInteger(value)); }
  void SetAsFloat(double value) { SetValue(FieldValue::FromFloat(value)); }
  void SetAsCurrency(Money value) { SetValue(FieldValue::FromMoney(value)); }
  void SetAsDateTime(DateTime value) { SetValue(FieldValue::FromDateTime(value)); }
  void SetAsBoolean(bool value) { SetValue(FieldValue::FromBool(value)); }
  void Clear() { SetValue(FieldValue::Null()); }

 private:
  FieldSource* source_;
  int index_;
  std::string name_;
  char type_;
  int size_, decimals_;
};

}  // namespace quenlo::platform::db
