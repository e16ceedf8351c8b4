#pragma once
// The header and field descriptors of a DBF table (dBASE III, FoxPro 2.x and
// Visual FoxPro variants), read with every count checked against the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/record_view.h"

namespace quenlo::platform::db {

struct DbfField {
  std::string name;       // upper case
  char type = 'C';        // C N F D L M I B Y T (G P V... read as text or binary)
  std::uint32_t offset = 0;  // in the record, after the deletion flag
  int width = 0;
  int decimals = 0;
  std::uint8_t flags = 0;    // Visual FoxPro: 0x02 nullable, 0x04 binary
  int nullBit = -1;          // bit in _NullFlags when nullable

  FieldInfo Info() const { return FieldInfo{name, type, width, decimals}; }
  bool IsMemo() const { return type == 'M' || type == 'G' || type == 'P'; }
};

struct DbfStructure {
  std::uint8_t version = 0x30;
  int updateYear = 0, updateMonth = 0, updateDay = 0;  // last update
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::uint8_t tableFlags = 0;      // 0x01 structural CDX, 0x02 memo
  std::uint8_t codePageMark = 0;
  std::vector<DbfField> fields;      // visible fields, in order
  DbfField nullFlagsField;  // hidden _NullFlags column; empty name when absent

  int CodePage() const;
  bool HasMemoFields() const;
  bool HasStructuralCdx() const { return (tableFlags & 0x01) != 0; }
  bool IsVisualFoxPro() const { return version == 0x30 || version == 0x31 || version == 0x32; }
  // -1 when absent; the name is compared without case.
  int FieldIndex(std::string_view name) const;
  std::vector<FieldInfo> FieldInfos() const;
  std::uint64_t RecordOffset(std::uint32_t recno) const {  // recno from 1
    return headerLength + static_cast<std::uint64_t>(recno - 1) * recordLength;
  }
};

// Parses the header bytes (at least the header length; pass the whole head
// of the file) of a file of `fileSize` bytes. Raises DbError naming `path`
// for anything that does not fit.
DbfStructure ParseDbfStructure(std::string_view head, std::uint64_t fileSize, const std::string& path);

// How many bytes of the file to read so ParseDbfStructure sees the header.
std::size_t DbfHeaderLengthHint(std::string_view first32);

// The header block of a new table: 32 bytes, the descriptors, 0x0D and, for
// Visual FoxPro, the 263-byte backlink. Fills offsets and the record length.
std::string SerializeDbfHeader(DbfStructure& structure);

// Code page of a header mark (Windows-1252 when unmarked), and back.
int CodePageOfMark(std::uint8_t mark);
std::uint8_t MarkOfCodePage(int codePage);

}  // namespace quenlo::platform::db
