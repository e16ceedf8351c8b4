#pragma once
// One record's bytes with the structure that gives them meaning. It is what
// index expressions read (RecordView) and what the table writes.
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/db/dbf_structure.h"
#include "platform/db/record_view.h"

namespace quenlo::platform::db {

// Field lookup by upper-case name, shared by every record of a table.
class FieldDirectory {
 public:
  explicit FieldDirectory(const DbfStructure& structure);
  const DbfField* Find(std::string_view name) const;  // any case
  const DbfStructure& Structure() const { return structure_; }

 private:
  const DbfStructure& structure_;
  std::unordered_map<std::string, int> byName_;
};

class DbfRecord final : public RecordView {
 public:
  DbfRecord(const FieldDirectory& directory, int codePage);

  std::string& Bytes() { return bytes_; }
  const std::string& Bytes() const { return bytes_; }
  std::string_view FieldBytes(const DbfField& field) const {
    return std::string_view(bytes_).substr(field.offset, static_cast<std::size_t>(field.width));
  }
  void SetFieldBytes(const DbfField& field, std::string_view data);
  // NULL as marked in the hidden _NullFlags column (nullable columns only).
  bool NullFlag(const DbfField& field) const;
  void SetNullFlag(const DbfField& field, bool isNull);
  void SetDeleted(bool deleted) { bytes_[0] = deleted ? '*' : ' '; }

  std::optional<XValue> Field(std::string_view name) const override;
  bool Deleted() const override { return !bytes_.empty() && bytes_[0] == '*'; }

 private:
  const FieldDirectory* directory_;
  int codePage_;
  std::string bytes_;
};

}  // namespace quenlo::platform::db
