#pragma once
// What the index side of the engine sees of a table record: its fields by
// name as xBase values, and whether the record is deleted. The table side
// implements it over a record buffer; index key expressions read through it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenlo::platform::db {

// An xBase value as expressions see it.
struct XValue {
  enum class Kind { Character, Numeric, Date, Logical };
  Kind kind = Kind::Character;
  std::string text;        // Character: the raw code-page bytes, blank padded to the field width
  double number = 0;       // Numeric (N, F, I, B, Y; Y as the amount)
  std::int32_t julian = 0; // Date: Julian day number, 0 for an empty date
  bool logical = false;    // Logical
  // Width and decimals of the field the value came from (STR() and key lengths use them).
  int width = 0;
  int decimals = 0;
};

// A field of the table as expressions need to know it before any record exists.
struct FieldInfo {
  std::string name;  // upper case
  char type = 'C';   // C N F D L M I B Y T
  int width = 0;
  int decimals = 0;
};

class RecordView {
 public:
  virtual ~RecordView() = default;
  // The field's value, or nullopt when the table has no such field. `name` is
  // upper case without an alias prefix.
  virtual std::optional<XValue> Field(std::string_view name) const = 0;
  virtual bool Deleted() const = 0;
};

}  // namespace quenlo::platform::db
