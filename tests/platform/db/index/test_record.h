/*
 * Builds XValue field values and in-memory records for index tests, and parses a sample DBF file's
 * bytes into those same records. MapRecord answers Field by looking the name up in its map and
 * gives nothing for an absent name. ReadSampleTable reads the counts from the header, then the
 * field descriptors up to a carriage return, then cuts each record into fields at running offsets
 * after its flag byte.
 */
#pragma once
// Records for index tests: a field map behind the RecordView interface, and
// a minimal DBF reader for the real sample table.
#include <cstdint>
#include <map>
#include <string>

#include "platform/db/record_view.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db::testing {

inline XValue Text(std::string text, int width) {
  XValue v;
  v.kind = XValue::Kind::Character;
  // Pads with spaces or truncates to exactly width: "ab" at width 4 becomes "ab  ", and "abcdef"
  // becomes "abcd".
  text.resize(static_cast<std::size_t>(width), ' ');
  v.text = std::move(text);
  v.width = width;
  return v;
}
inline XValue Num(double number, int width = 10, int decimals = 0) {
  XValue v;
  v.kind = XValue::Kind::Numeric;
  v.number = number;
  v.width = width;
  v.decimals = decimals;
  return v;
}
// Julian day number of a civil date.
inline std::int32_t Julian(int year, int month, int day) {
  // January and February count as months 10 and 11 of the year before (a = 1), so the leap day
  // falls at the end of the shifted year; 2000-01-01 gives a=1, y=6799, m=10 and day 2451545.
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}
inline XValue Date(int year, int month, int day) {
  XValue v;
  v.kind = XValue::Kind::Date;
  v.julian = Julian(year, month, day);
  v.width = 8;
  return v;
}
inline XValue Bool(bool value) {
  XValue v;
  v.kind = XValue::Kind::Logical;
  v.logical = value;
  v.width = 1;
  return v;
}

class MapRecord : public RecordView {
 public:
  std::map<std::string, XValue> fields;
  bool deleted = false;
  std::optional<XValue> Field(std::string_view name) const override {
    auto it = fields.find(std::string(name));
    if (it == fields.end()) return std::nullopt;
    return it->second;
  }
  bool Deleted() const override { return deleted; }
};

// The sample table's rows, read straight from its bytes (C, D, N fields).
struct SampleTable {
  std::vector<FieldInfo> fields;
  std::vector<MapRecord> records;
};

inline SampleTable ReadSampleTable(const std::string& path) {
  std::string bytes = quenlo::testing::ReadFileBytes(path);
  // Reads n bytes starting at offset at as a little-endian number, folding in from the highest
  // byte down.
  auto u = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  SampleTable table;
  // Record count is four bytes at offset 4; header and record lengths are two bytes each at 8 and
  // 10.
  std::uint32_t count = u(4, 4), headerLength = u(8, 2), recordLength = u(10, 2);
  std::vector<std::size_t> offsets;
  // Byte 0 of every record is its deletion flag ('*' when deleted), so the first field starts at
  // 1.
  std::size_t displacement = 1;
  // Descriptors are 32 bytes each and follow the 32-byte file header.
  for (std::size_t at = 32; bytes[at] != '\r'; at += 32) {
    FieldInfo field;
    // c_str() cuts the 11-byte name at its first NUL.
    field.name = bytes.substr(at, 11).c_str();
    field.type = bytes[at + 11];
    field.width = static_cast<unsigned char>(bytes[at + 16]);
    field.decimals = static_cast<unsigned char>(bytes[at + 17]);
    table.fields.push_back(field);
    offsets.push_back(displacement);
    displacement += static_cast<std::size_t>(field.width);
  }
  for (std::uint32_t r = 0; r < count; ++r) {
    std::string record = bytes.substr(headerLength + r * recordLength, recordLength);
    MapRecord row;
    row.deleted = record[0] == '*';
    for (std::size_t f = 0; f < table.fields.size(); ++f) {
      const FieldInfo& field = table.fields[f];
      std::string raw = record.substr(offsets[f], static_cast<std::size_t>(field.width));
      // Types other than C, N and D are skipped; a D field holds YYYYMMDD text.
      if (field.type == 'C') row.fields[field.name] = Text(raw, field.width);
      if (field.type == 'N') row.fields[field.name] = Num(std::stod(raw), field.width, field.decimals);
      if (field.type == 'D')
        row.fields[field.name] = Date(std::stoi(raw.substr(0, 4)), std::stoi(raw.substr(4, 2)), std::stoi(raw.substr(6, 2)));
    }
    table.records.push_back(row);
  }
  return table;
}

}  // namespace quenlo::platform::db::testing
