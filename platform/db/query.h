#pragma once
// A SQL query over a connection's tables, read as a dataset: SQL text with
// named parameters (":name"), Open, First/Next/Eof, FieldByName. Parameter
// values are always bound, never written into the SQL text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/field_value.h"

namespace quenlo::platform::db {

class Connection;

class QueryParam {
 public:
  explicit QueryParam(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  const FieldValue& Value() const { return value_; }
  void SetValue(const FieldValue& value) { value_ = value; }
  void SetAsString(std::string_view text) { value_ = FieldValue::FromText(text); }
  void SetAsInteger(std::int64_t value) { value_ = FieldValue::FromInteger(value); }
  void SetAsFloat(double value) { value_ = FieldValue::FromFloat(value); }
  void SetAsCurrency(Money value) { value_ = FieldValue::FromMoney(value); }
  void SetAsDate(DateTime value) { value_ = FieldValue::FromDate(value); }
  void SetAsDateTime(DateTime value) { value_ = FieldValue::FromDateTime(value); }
  void Clear() { value_ = FieldValue::Null(); }

 private:
  std::string name_;
  FieldValue value_;
};

class Query final : public FieldSource {
 public:
  explicit Query(Connection& connection);
  ~Query() override;

  // Replaces the SQL text (closing the query); parameters are taken from it.
  void SetSql(std::string sql);
  // Appends a line, as SQL.Add does.
  void AddSql(std::string_view line);
  void ClearSql() { SetSql(""); }
  const std::string& Sql() const { return sql_; }

  // DbError when the SQL text has no such parameter.
  QueryParam& ParamByName(std::string_view name);
  const std::vector<QueryParam>& Params() const { return params_; }

  // Runs the statement and positions on the first row. DbError with the
  // engine's message on failure.
  void Open();
  void Close();
  bool Active() const { return active_; }

  void First();
  void Next();
  bool Eof() const { return !active_ || row_ >= rows_.size(); }
  bool IsEmpty() const { return rows_.empty(); }
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  int RecNo() const { return static_cast<int>(row_) + 1; }

  // DbError naming the field when the query has no such column.
  Field& FieldByName(std::string_view name);
  Field* FindField(std::string_view name);
  std::vector<Field>& Fields() { return fields_; }

  FieldValue GetFieldValue(int index) const override;
  void SetFieldValue(int index, const FieldValue& value) override;

 private:
  void ParseParams();

  Connection& connection_;
  std::string sql_;
  std::vector<QueryParam> params_;
  bool active_ = false;
  std::vector<Field> fields_;
  std::vector<std::vector<FieldValue>> rows_;
  std::size_t row_ = 0;
};

}  // namespace quenlo::platform::db
