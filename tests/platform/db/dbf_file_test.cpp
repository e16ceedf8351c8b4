// Reading and writing DBF files: every field type, code pages, memos and the
// ERP's write rules.
#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/db/db_error.h"
#include "platform/db/dbf_file.h"
#include "platform/db/table_builder.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// Reads record `recno` into a fresh buffer and decodes one field, looked up by name in the table's
// directory, so the name must exist in the table.
FieldValue Read(DbfFile& table, std::uint32_t recno, const char* field) {
  DbfRecord record = table.NewRecordBuffer();
  table.ReadRecord(recno, record, true);
  return table.Value(record, *table.Directory().Find(field));
}

// Opens read-only unless asked otherwise, with the default index options; the write tests pass
// true so they can build changes.
std::unique_ptr<DbfFile> OpenTable(const std::string& path, bool writable = false) {
  DbfFile::Options options;
  options.writable = writable;
  return DbfFile::Open(path, options);
}

// Writes two rows through the builder, one with a value of each type and one with empty or nullptr
// cells, and checks that each value reads back equal.
TEST(DbfFile, EveryFieldTypeRoundTrips) {
  TempDir dir;
  const DateTime day = DateTime::Encode(2024, 2, 29);
  const DateTime moment = DateTime::Encode(2023, 12, 31, 23, 59, 58, 250);
  TableBuilder(dir / "ALL.DBF")
      .Column("TEXTO", 'C', 10)
      .Column("VALOR", 'N', 12, 4)
      .Column("CONTA", 'N', 5)
      .Column("FLUT", 'F', 10, 2)
      .Column("DIA", 'D')
      .Column("ATIVO", 'L')
      .Column("OBS", 'M')
      .Column("QTD", 'I')
      .Column("PESO", 'B')
      .Column("PRECO", 'Y')
      .Column("MOMENTO", 'T')
      .Row({"  abc", 53.0, 12, -1.5, day, true, "linha 1\r\nlinha 2", -7, 0.125, Money::FromUnits(123456789),
            moment})
      .Row({"", nullptr, nullptr, nullptr, nullptr, nullptr, "", 0, 0.0, Money(), nullptr})
      .Build();

  auto table = OpenTable(dir / "ALL.DBF");
  ASSERT_EQ(table->RecordCount(), 2u);
  struct Case {
    std::uint32_t recno;
    const char* field;
    FieldValue expected;
  };
  // Record 2 separates the two ways emptiness reads: blank text and an empty memo come back as "",
  // while the nullptr numeric, date, logical and datetime cells come back as NULL.
  const Case cases[] = {
      {1, "TEXTO", FieldValue::FromText("  abc")},  // leading blanks kept, trailing ones cut
      {1, "VALOR", FieldValue::FromFloat(53.0)},
      {1, "CONTA", FieldValue::FromInteger(12)},
      {1, "FLUT", FieldValue::FromFloat(-1.5)},
      {1, "DIA", FieldValue::FromDate(day)},
      {1, "ATIVO", FieldValue::FromBool(true)},
      {1, "OBS", FieldValue::FromText("linha 1\r\nlinha 2")},
      {1, "QTD", FieldValue::FromInteger(-7)},
      {1, "PESO", FieldValue::FromFloat(0.125)},
      {1, "PRECO", FieldValue::FromMoney(Money::FromUnits(123456789))},
      {1, "MOMENTO", FieldValue::FromDateTime(moment)},
      {2, "TEXTO", FieldValue::FromText("")},
      {2, "VALOR", FieldValue::Null()},
      {2, "DIA", FieldValue::Null()},  // an empty date is NULL
      {2, "ATIVO", FieldValue::Null()},
      {2, "OBS", FieldValue::FromText("")},
      {2, "MOMENTO", FieldValue::Null()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " of record " + std::to_string(c.recno));
    const FieldValue got = Read(*table, c.recno, c.field);
    // Compared with == rather than EXPECT_EQ, so the failure message prints both sides through
    // AsString.
    EXPECT_TRUE(got == c.expected) << "got " << got.AsString() << " expected " << c.expected.AsString();
  }
}

// Checks the bytes SetValue puts into the record buffer without writing any record, so each case
// starts from a fresh BlankChange.
TEST(DbfFile, StoredBytesFollowTheErpRules) {
  TempDir dir;
  TableBuilder(dir / "R.DBF").Column("NOME", 'C', 5).Column("VALOR", 'N', 8, 2).Column("DIA", 'D').Build();
  auto table = OpenTable(dir / "R.DBF", true);
  struct Case {
    const char* field;
    FieldValue value;
    std::string bytes;
  };
  // VALOR is N 8,2, so numbers are right-aligned in 8 bytes. For example, 2.675 becomes "    2.68"
  // and -0.001 becomes "    0.00", with no sign kept on a zero. Text such as "1234,5" is parsed
  // with a comma decimal, and NULL becomes all blanks.
  const Case cases[] = {
      {"NOME", FieldValue::FromText("abcdefgh"), "abcde"},         // cut to the field
      {"NOME", FieldValue::FromText("ab"), "ab   "},
      {"NOME", FieldValue::FromText("ação"), "a\xE7\xE3o "},       // Windows-1252 bytes
      {"VALOR", FieldValue::FromFloat(2.675), "    2.68"},          // half away from zero
      {"VALOR", FieldValue::FromFloat(-2.675), "   -2.68"},
      {"VALOR", FieldValue::FromFloat(-0.001), "    0.00"},
      {"VALOR", FieldValue::FromText("1234,5"), " 1234.50"},
      {"VALOR", FieldValue::FromFloat(99999.99), "99999.99"},
      {"VALOR", FieldValue::Null(), "        "},
      {"DIA", FieldValue::FromDate(DateTime::Encode(1999, 4, 30)), "19990430"},
      {"DIA", FieldValue::FromText("01/02/2003"), "20030201"},
      {"DIA", FieldValue::FromDateTime(DateTime()), "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value.AsString());
    auto change = table->BlankChange();
    const DbfField& field = *table->Directory().Find(c.field);
    table->SetValue(change, field, c.value);
    // FieldBytes gives only this field's slice of the record, so the expected strings are exactly
    // the field width: 5 for NOME and 8 for VALOR and DIA.
    EXPECT_EQ(std::string(change.record.FieldBytes(field)), c.bytes);
  }
}

// Each refusal must be a DbError whose text names both the table, as "tabela R", and the field.
TEST(DbfFile, ValuesThatDoNotFitAreRefusedNamingTableAndField) {
  TempDir dir;
  TableBuilder(dir / "R.DBF").Column("VALOR", 'N', 6, 2).Column("QTD", 'I').Column("DIA", 'D').Build();
  auto table = OpenTable(dir / "R.DBF", true);
  struct Case {
    const char* field;
    FieldValue value;
  };
  // With N 6,2 the widest value is "999.99". For example, 1000.0 formats to 7 characters and
  // -999.999 rounds up to "-1000.00", 8 characters, so both are refused rather than cut.
  const Case cases[] = {
      {"VALOR", FieldValue::FromFloat(1000.0)},   // "1000.00" needs 7
      {"VALOR", FieldValue::FromFloat(-999.999)},  // rounds to "-1000.00"
      {"VALOR", FieldValue::FromText("doze")},
      {"QTD", FieldValue::FromInteger(3'000'000'000LL)},
      {"DIA", FieldValue::FromText("31/02/2024")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.AsString());
    auto change = table->BlankChange();
    try {
      table->SetValue(change, *table->Directory().Find(c.field), c.value);
      ADD_FAILURE() << "accepted";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("tabela R"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
}

// Each case builds a table with the given code-page mark in its header and reads the same text
// back through both a character field and a memo.
TEST(DbfFile, CodePageMarkDecidesHowTextReads) {
  TempDir dir;
  struct Case {
    std::uint8_t mark;
    std::string text;
    std::string stored;  // the text's bytes in the record, when checked
  };
  const Case cases[] = {
      {0x03, "Ação Ç é", ""}, {0x02, "Ação Ç é", ""}, {0x00, "Ação Ç é", ""}, {0xC8, "Łódź", ""},
      // Portuguese and other DOS-era marks that tables from older xBase clients carry.
      {0x24, "AÇÃO ação", "A\x80\x8EO a\x87\x84o"}, {0x25, "AÇÃO ação", "A\x80\xC7O a\x87\xC6o"},
      {0x1A, "AÇÃO ação", "A\x80\xC7O a\x87\xC6o"}, {0x58, "AÇÃO ação", "A\xC7\xC3O a\xE7\xE3o"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mark));
    // File names use the decimal value of the mark, so 0x02 gives CP2.DBF, 0x03 gives CP3.DBF and
    // 0x24 gives CP36.DBF. Each case therefore gets its own file in the one shared directory.
    const std::string path = dir / ("CP" + std::to_string(c.mark) + ".DBF");
    TableBuilder(path).CodePageMark(c.mark).Column("T", 'C', 12).Column("M", 'M').Row({c.text, c.text}).Build();
    auto table = OpenTable(path);
    EXPECT_EQ(Read(*table, 1, "T").AsString(), c.text);
    EXPECT_EQ(Read(*table, 1, "M").AsString(), c.text);
    // Only the cases with `stored` set also check the raw bytes, by searching the whole file for
    // the expected byte sequence.
    if (!c.stored.empty()) EXPECT_NE(ReadFileBytes(path).find(c.stored), std::string::npos);
  }
  // cp850 stores Ç as 0x80, Windows-1252 as 0xC7.
  EXPECT_NE(ReadFileBytes(dir / "CP2.DBF").find('\x80'), std::string::npos);
  EXPECT_NE(ReadFileBytes(dir / "CP3.DBF").find('\xC7'), std::string::npos);
}

// Uses 32-byte memo blocks so that the three memo lengths (100, 5 and 500 bytes) need clearly
// different room. The memo file's size shows whether a rewrite reused blocks or grew the file.
TEST(DbfFile, MemosKeepTextAndBinaryAndReuseTheirBlocks) {
  TempDir dir;
  // Built with an explicit length of 7, so the leading NUL byte and the bytes after it stay in the
  // string.
  const std::string binary("\x00\x01\xFF\x89PNG", 7);
  TableBuilder(dir / "M.DBF").Version(0x30).MemoBlockSize(32).Column("OBS", 'M').Column("FOTO", 'G').Row(
      {std::string(100, 'x'), FieldValue::FromBinary(binary)}).Build();
  auto table = OpenTable(dir / "M.DBF", true);
  EXPECT_EQ(Read(*table, 1, "OBS").AsString(), std::string(100, 'x'));
  EXPECT_EQ(Read(*table, 1, "FOTO").text, binary);

  const auto sizeBefore = ReadFileBytes(dir / "M.FPT").size();
  DbfRecord before = table->NewRecordBuffer();
  table->ReadRecord(1, before, true);
  auto change = table->ChangeOf(before);
  table->SetValue(change, *table->Directory().Find("OBS"), FieldValue::FromText("curto"));
  table->Update(1, change);
  EXPECT_EQ(Read(*table, 1, "OBS").AsString(), "curto");
  EXPECT_EQ(ReadFileBytes(dir / "M.FPT").size(), sizeBefore);  // fitted in its old blocks

  // The record is read again after the first update, so the next change starts from the stored
  // short memo rather than the stale buffer.
  table->ReadRecord(1, before, true);
  change = table->ChangeOf(before);
  table->SetValue(change, *table->Directory().Find("OBS"), FieldValue::FromText(std::string(500, 'y')));
  table->Update(1, change);
  EXPECT_EQ(Read(*table, 1, "OBS").AsString(), std::string(500, 'y'));
  EXPECT_EQ(Read(*table, 1, "FOTO").text, binary);
  // Growing OBS to 500 bytes must extend the memo file while FOTO still reads back its own binary
  // bytes.
  EXPECT_GT(ReadFileBytes(dir / "M.FPT").size(), sizeBefore);
}

// VALOR and QTD are nullable columns, and the rows cross them over: record 1 has NULL and 5, and
// record 2 has 0.0 and NULL. So a stored zero must stay distinct from NULL.
TEST(DbfFile, NullableVisualFoxProColumnsKeepNull) {
  TempDir dir;
  TableBuilder(dir / "N.DBF").Nullable("VALOR", 'N', 8, 2).Nullable("QTD", 'I').Column("NOME", 'C', 3)
      .Row({nullptr, 5, "a"})
      .Row({0.0, nullptr, "b"})
      .Build();
  auto table = OpenTable(dir / "N.DBF");
  EXPECT_TRUE(Read(*table, 1, "VALOR").IsNull());
  EXPECT_EQ(Read(*table, 1, "QTD").AsInteger(), 5);
  EXPECT_FALSE(Read(*table, 2, "VALOR").IsNull());
  EXPECT_TRUE(Read(*table, 2, "QTD").IsNull());
  // The null-flag column that backs nullable fields must not appear among the visible fields,
  // which FieldIndex reports with a negative result.
  EXPECT_FALSE(table->Structure().FieldIndex("_NULLFLAGS") >= 0);  // hidden
}

// A manual clock fixes "today", so the last-update date in the header is a known value after the
// append.
TEST(DbfFile, AppendKeepsCountDateAndEndMark) {
  TempDir dir;
  TableBuilder(dir / "A.DBF").Column("NOME", 'C', 4).Row({"um"}).Build();
  ManualClock clock(DateTime::Encode(2031, 7, 9, 10, 0));
  SetDefaultClock(&clock);
  {
    auto table = OpenTable(dir / "A.DBF", true);
    auto change = table->BlankChange();
    table->SetValue(change, *table->Directory().Find("NOME"), FieldValue::FromText("dois"));
    EXPECT_EQ(table->Append(change), 2u);
  }
  SetDefaultClock(nullptr);
  const std::string bytes = ReadFileBytes(dir / "A.DBF");
  // Header bytes 1 to 3 hold the year minus 1900, the month and the day, and byte 4 is the low
  // byte of the record count.
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 131);  // 2031 - 1900
  EXPECT_EQ(bytes[2], 7);
  EXPECT_EQ(bytes[3], 9);
  EXPECT_EQ(bytes[4], 2);
  EXPECT_EQ(bytes.back(), '\x1A');
  // Records here are 5 bytes long: a deletion flag, which is a blank when live, plus 4 for NOME.
  // So the last record sits just before the final 0x1A end mark.
  EXPECT_EQ(bytes.substr(bytes.size() - 6, 5), " dois");
  auto table = OpenTable(dir / "A.DBF");
  EXPECT_EQ(Read(*table, 2, "NOME").AsString(), "dois");
}

}  // namespace
}  // namespace quenlo::platform::db

namespace quenlo::platform::db {
namespace {

// For each table version, checks the header bytes directly and then reads the values back. This
// covers how long the header is, the 0x0D byte ending the field descriptors, and whether field
// offsets are stored.
TEST(DbfFile, EachHeaderVariantReadsBackAndHasItsLayout) {
  struct Case {
    std::uint8_t version;
    std::size_t backlink;       // bytes after the descriptors' terminator
    bool displacementStored;    // field offsets written in the descriptors
    int textWidth;
  };
  // The 0x30 case uses a 200-wide text field and expects 263 extra header bytes after the
  // terminator. The other versions use 300 and expect none.
  const Case cases[] = {{0x03, 0, false, 300}, {0xF5, 0, false, 300}, {0x30, 263, true, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.version));
    TempDir dir;
    const bool memo = c.version != 0x03;
    TableBuilder builder(dir / "V.DBF");
    builder.Version(c.version).Column("A", 'C', c.textWidth).Column("B", 'N', 6, 1);
    if (memo) builder.Column("M", 'M');
    std::vector<Cell> row{std::string(static_cast<std::size_t>(c.textWidth), 'x'), 12.3};
    if (memo) row.push_back("texto");
    builder.Row(row).Build();

    const std::string bytes = ReadFileBytes(dir / "V.DBF");
    const std::size_t fields = memo ? 3 : 2;
    // The header length is the little-endian 16-bit value at bytes 8 and 9.
    const std::size_t headerLength = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.version);
    // The header is 32 bytes, plus 32 per field descriptor, plus the terminator byte. For version
    // 0x30 with 3 fields, that is 32 + 96 + 1 + 263 = 392.
    EXPECT_EQ(headerLength, 32 + 32 * fields + 1 + c.backlink);
    EXPECT_EQ(bytes[32 + 32 * fields], '\x0D');
    // B's descriptor starts at 64, and its byte 12 begins the field's offset. B follows the flag
    // byte and A, so a stored offset is 1 + 200 = 201, which is nonzero. A version that does not
    // store offsets leaves it 0.
    EXPECT_EQ(bytes[32 + 32 + 12] != 0, c.displacementStored);  // B starts after A

    auto table = OpenTable(dir / "V.DBF");
    EXPECT_EQ(table->Directory().Find("A")->width, c.textWidth);
    EXPECT_EQ(Read(*table, 1, "A").AsString(), std::string(static_cast<std::size_t>(c.textWidth), 'x'));
    EXPECT_EQ(Read(*table, 1, "B").AsFloat(), 12.3);
    if (memo) {
      EXPECT_EQ(Read(*table, 1, "M").AsString(), "texto");
    }
  }
}

}  // namespace
}  // namespace quenlo::platform::db
