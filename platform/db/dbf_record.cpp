/*
 * Gives index expressions and table writes access to one record's raw bytes through the table's
 * FieldDirectory. FieldDirectory maps field names to positions in the structure it refers to.
 * DbfRecord copies bytes in and out at each field's offset, reads and sets per-field NULL bits in
 * the hidden flags column, and decodes named fields into XValue.
 */
#include "platform/db/dbf_record.h"

#include <cstring>

#include "platform/db/field_codec.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::db {

FieldDirectory::FieldDirectory(const DbfStructure& structure) : structure_(structure) {
  for (std::size_t i = 0; i < structure.fields.size(); ++i)
    byName_.emplace(structure.fields[i].name, static_cast<int>(i));
}

const DbfField* FieldDirectory::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  // The exact name is tried first, then its upper-case form, since ParseDbfStructure stores names
  // upper case.
  if (it == byName_.end()) it = byName_.find(UpperAscii(name));
  return it == byName_.end() ? nullptr : &structure_.fields[static_cast<std::size_t>(it->second)];
}

DbfRecord::DbfRecord(const FieldDirectory& directory, int codePage)
    : directory_(&directory), codePage_(codePage), bytes_(directory.Structure().recordLength, ' ') {}

void DbfRecord::SetFieldBytes(const DbfField& field, std::string_view data) {
  // Data longer than the field is cut to its width, and shorter data leaves the rest of the field
  // as it was.
  std::memcpy(bytes_.data() + field.offset, data.data(),
              std::min<std::size_t>(data.size(), static_cast<std::size_t>(field.width)));
}

bool DbfRecord::NullFlag(const DbfField& field) const {
  const DbfField& flags = directory_->Structure().nullFlagsField;
  // Fields without a null bit, and tables without a flags column, are never NULL.
  if (field.nullBit < 0 || flags.name.empty()) return false;
  // Null bit n lives in byte n/8 of the flags column at bit n%8; e.g. bit 10 is bit 2 of the
  // second byte.
  const auto byte = static_cast<unsigned char>(bytes_[flags.offset + static_cast<std::uint32_t>(field.nullBit / 8)]);
  return (byte >> (field.nullBit % 8)) & 1;
}

void DbfRecord::SetNullFlag(const DbfField& field, bool isNull) {
  const DbfField& flags = directory_->Structure().nullFlagsField;
  if (field.nullBit < 0 || flags.name.empty()) return;
  char& byte = bytes_[flags.offset + static_cast<std::uint32_t>(field.nullBit / 8)];
  const auto mask = static_cast<unsigned char>(1u << (field.nullBit % 8));
  byte = static_cast<char>(isNull ? (static_cast<unsigned char>(byte) | mask)
                                  : (static_cast<unsigned char>(byte) & ~mask));
}

std::optional<XValue> DbfRecord::Field(std::string_view name) const {
  const DbfField* field = directory_->Find(name);
  // An unknown name gives nullopt instead of an error.
  if (field == nullptr) return std::nullopt;
  return ToXValue(*field, FieldBytes(*field), codePage_);
}

}  // namespace quenlo::platform::db
