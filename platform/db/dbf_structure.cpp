/*
 * Reads and writes the DBF header. ParseDbfStructure turns the header bytes into a DbfStructure
 * with one DbfField per column, checking sizes, widths and offsets against the file. Any mismatch
 * raises a DbError that names the file. SerializeDbfHeader goes the other way: it recomputes
 * offsets, the record length and the header length from the fields, then writes them out. A
 * table's code page comes from the header's mark through kMarks, which is searched front to back
 * in both directions.
 */
#include "platform/db/dbf_structure.h"

#include <cstring>

#include "platform/db/db_error.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::db {
namespace {

// Little-endian readers; bytes are read as unsigned so high bytes don't sign-extend.
std::uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
std::uint16_t Le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
void PutLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutLe16(char* p, std::uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}

struct MarkEntry {
  std::uint8_t mark;
  int codePage;
};
// The first match wins in both lookups, so if a mark appeared twice only its first entry would
// count.
constexpr MarkEntry kMarks[] = {
    {0x03, 1252}, {0x57, 1252}, {0x01, 437},  {0x02, 850},  {0x64, 852},  {0x65, 866},
    {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},  {0x78, 950},  {0x79, 949},
    {0x7A, 936},  {0x7B, 932},  {0x7C, 874},  {0x7D, 1255}, {0x7E, 1256}, {0xC8, 1250},
    {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},
    // The DOS-era national marks (Portuguese OEM is 0x24) and the other
    // Windows ANSI ones; the first mark of each code page above is the one
    // new tables get.
    {0x08, 865},  {0x09, 437},  {0x0A, 850},  {0x0B, 437},  {0x0D, 437},  {0x0E, 850},
    {0x0F, 437},  {0x10, 850},  {0x11, 437},  {0x12, 850},  {0x13, 932},  {0x14, 850},
    {0x15, 437},  {0x16, 850},  {0x17, 865},  {0x18, 437},  {0x19, 437},  {0x1A, 850},
    {0x1B, 437},  {0x1C, 863},  {0x1D, 850},  {0x1F, 852},  {0x22, 852},  {0x23, 852},
    {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},  {0x40, 852},  {0x4D, 936},
    {0x4E, 949},  {0x4F, 950},  {0x50, 874},  {0x58, 1252}, {0x59, 1252}};

// The width a field of a fixed-size type must have; 0 when any width goes.
int FixedWidth(char type) {
  switch (type) {
    case 'D': return 8;
    case 'I': return 4;
    case 'B': return 8;
    case 'Y': return 8;
    case 'T': return 8;
    case 'L': return 1;
    default: return 0;
  }
}

}  // namespace

int CodePageOfMark(std::uint8_t mark) {
  for (const auto& e : kMarks)
    if (e.mark == mark) return e.codePage;
  // Unknown marks read as 1252.
  return 1252;
}

std::uint8_t MarkOfCodePage(int codePage) {
  for (const auto& e : kMarks)
    if (e.codePage == codePage) return e.mark;
  // A code page with no entry gets mark 0x03.
  return 0x03;
}

int DbfStructure::CodePage() const { return CodePageOfMark(codePageMark); }

bool DbfStructure::HasMemoFields() const {
  for (const auto& f : fields)
    if (f.IsMemo()) return true;
  return false;
}

// A linear, case-insensitive search that returns -1 when no field matches.
int DbfStructure::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (EqualsIgnoreCase(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::vector<FieldInfo> DbfStructure::FieldInfos() const {
  std::vector<FieldInfo> out;
  out.reserve(fields.size());
  for (const auto& f : fields) out.push_back(f.Info());
  return out;
}

std::size_t DbfHeaderLengthHint(std::string_view first32) {
  // A short read yields 32, so the caller reads only the fixed part and parsing then reports it as
  // incomplete.
  if (first32.size() < 32) return 32;
  return Le16(first32.data() + 8);
}

DbfStructure ParseDbfStructure(std::string_view head, std::uint64_t fileSize, const std::string& path) {
  auto fail = [&](const std::string& what) -> DbError {
    return DbError("Tabela danificada: " + path + ": " + what);
  };
  if (head.size() < 32 || fileSize < 32) throw fail("cabeçalho incompleto");
  DbfStructure s;
  const char* h = head.data();
  s.version = static_cast<std::uint8_t>(h[0]);
  s.updateYear = 1900 + static_cast<unsigned char>(h[1]);
  s.updateMonth = static_cast<unsigned char>(h[2]);
  s.updateDay = static_cast<unsigned char>(h[3]);
  s.recordCount = Le32(h + 4);
  s.headerLength = Le16(h + 8);
  s.recordLength = Le16(h + 10);
  s.tableFlags = static_cast<std::uint8_t>(h[28]);
  s.codePageMark = static_cast<std::uint8_t>(h[29]);

  // The header must hold the 32-byte fixed part plus at least one byte, and fit both in the file
  // and in the bytes read.
  if (s.headerLength < 33 || s.headerLength > fileSize || s.headerLength > head.size())
    throw fail("tamanho de cabeçalho inválido (" + std::to_string(s.headerLength) + ")");
  if (s.recordLength < 1) throw fail("tamanho de registro inválido (0)");
  // Computed in 64 bits so the count times the record length cannot wrap; e.g. 10 records of 50
  // bytes with a 97-byte header need 597 bytes.
  const std::uint64_t needed =
      s.headerLength + static_cast<std::uint64_t>(s.recordCount) * s.recordLength;
  if (needed > fileSize)
    throw fail("o cabeçalho indica " + std::to_string(s.recordCount) + " registros de " +
               std::to_string(s.recordLength) + " bytes, mas o arquivo tem " +
               std::to_string(fileSize) + " bytes");

  // Offset 0 is the deletion byte, so fields start at 1.
  std::uint32_t offset = 1;
  int nullBits = 0;
  for (std::size_t pos = 32; pos < s.headerLength; pos += 32) {
    if (h[pos] == 0x0D) break;  // without it, the header length ends the list
    if (pos + 32 > s.headerLength) throw fail("descritor de campo incompleto");
    const char* d = h + pos;
    DbfField f;
    // A name takes up to 11 bytes and is cut at the first zero.
    const std::size_t nameLen = strnlen(d, 11);
    f.name = UpperAscii(std::string_view(d, nameLen));
    f.type = static_cast<char>(UpperAscii(std::string(1, d[11]))[0]);
    f.width = static_cast<unsigned char>(d[16]);
    f.decimals = static_cast<unsigned char>(d[17]);
    // Flags are read only from Visual FoxPro headers; other headers get 0, so none of their fields
    // gets a null bit.
    f.flags = s.IsVisualFoxPro() ? static_cast<std::uint8_t>(d[18]) : 0;
    if (f.type == 'C' && !s.IsVisualFoxPro()) {
      // FoxPro and Clipper keep the high byte of a long text's width in the decimals.
      f.width += f.decimals * 256;
      f.decimals = 0;
    }
    if (f.name.empty()) throw fail("campo sem nome na posição " + std::to_string(pos));
    if (f.width <= 0) throw fail("campo " + f.name + " com tamanho 0");
    const int fixed = FixedWidth(f.type);
    if (fixed != 0 && f.width != fixed)
      throw fail("campo " + f.name + " do tipo " + std::string(1, f.type) + " com tamanho " +
                 std::to_string(f.width));
    // Memo fields hold a block number in 4 or 10 bytes.
    if (f.IsMemo() && f.width != 4 && f.width != 10)
      throw fail("campo memo " + f.name + " com tamanho " + std::to_string(f.width));
    // Numeric width must be at most 20 with fewer decimals than the width; e.g. N(5,5) is refused.
    if ((f.type == 'N' || f.type == 'F') && (f.width > 20 || f.decimals >= f.width))
      throw fail("campo numérico " + f.name + " com tamanho " + std::to_string(f.width) + "," +
                 std::to_string(f.decimals));
    f.offset = offset;
    offset += static_cast<std::uint32_t>(f.width);
    // Fields must fit the stated record length, checked as each one is placed.
    if (offset > s.recordLength)
      throw fail("os campos não cabem no registro de " + std::to_string(s.recordLength) + " bytes");
    // The flags column takes its space in the record but is kept apart from fields, so it is never
    // listed as a column and gets no null bit.
    if (f.type == '0') {
      s.nullFlagsField = f;
      continue;
    }
    // Null bits are numbered in field order among the fields that have flag bit 0x02.
    if ((f.flags & 0x02) != 0) f.nullBit = nullBits++;
    s.fields.push_back(std::move(f));
  }
  if (s.fields.empty()) throw fail("tabela sem campos");
  if (!s.nullFlagsField.name.empty()) {
    // Every null bit must fit in the flags column; e.g. 9 nullable fields need at least 2 bytes.
    if (nullBits > s.nullFlagsField.width * 8) throw fail("_NullFlags pequeno demais");
  }
  return s;
}

std::string SerializeDbfHeader(DbfStructure& s) {
  // Offsets and the record length are rebuilt from the field widths, overwriting what s held; s is
  // changed in place.
  std::uint32_t offset = 1;
  for (auto& f : s.fields) {
    f.offset = offset;
    offset += static_cast<std::uint32_t>(f.width);
  }
  s.recordLength = static_cast<std::uint16_t>(offset);
  const std::size_t base = 32 + 32 * s.fields.size() + 1;
  // Visual FoxPro headers get 263 extra bytes after the terminator.
  const std::size_t total = base + (s.IsVisualFoxPro() ? 263 : 0);
  s.headerLength = static_cast<std::uint16_t>(total);
  std::string out(total, '\0');
  out[0] = static_cast<char>(s.version);
  // The year is stored as its offset from 1900 in one byte.
  out[1] = static_cast<char>(s.updateYear - 1900);
  out[2] = static_cast<char>(s.updateMonth);
  out[3] = static_cast<char>(s.updateDay);
  PutLe32(&out[4], s.recordCount);
  PutLe16(&out[8], s.headerLength);
  PutLe16(&out[10], s.recordLength);
  out[28] = static_cast<char>(s.tableFlags);
  out[29] = static_cast<char>(s.codePageMark);
  std::size_t pos = 32;
  for (const auto& f : s.fields) {
    char* d = &out[pos];
    // Names longer than 10 are cut, and byte 10 stays zero.
    std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    d[11] = f.type;
    if (s.IsVisualFoxPro()) PutLe32(d + 12, f.offset);
    // Long text widths are split into a low byte and a high byte across width and decimals, the
    // inverse of the parse; e.g. 300 becomes 44 and 1.
    if (f.type == 'C' && f.width > 255 && !s.IsVisualFoxPro()) {
      d[16] = static_cast<char>(f.width & 0xFF);
      d[17] = static_cast<char>(f.width >> 8);
    } else {
      d[16] = static_cast<char>(f.width);
      d[17] = static_cast<char>(f.decimals);
    }
    d[18] = static_cast<char>(f.flags);
    pos += 32;
  }
  // The terminator follows the last descriptor, and the rest stays zero.
  out[pos] = 0x0D;
  return out;
}

}  // namespace quenlo::platform::db
