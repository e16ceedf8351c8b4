// Files written by other programs: the real sample table, an independent
// reader of our tables, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/db/db_error.h"
#include "platform/db/dbf_file.h"
#include "platform/db/table_builder.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db {
namespace {

using testing::ReadFileBytes;
using testing::SharedDir;
using testing::TempDir;
using testing::WriteFileBytes;

// The shared data beside the sources; found from this file when the test
// environment does not name it.
std::string SamplePath() {
  // Uses the shared directory when the sample reads non-empty from it. Otherwise it cuts four path
  // components off this source file's path, giving the directory that holds `tests`, and looks in
  // `shared` beside that directory.
  const std::string relative = "/data/dbf-samples/cotacao.dbf";
  if (!ReadFileBytes(SharedDir() + relative).empty()) return SharedDir() + relative;
  std::string here = __FILE__;
  for (int up = 0; up < 4; ++up) here = here.substr(0, here.rfind('/'));
  return here + "/../shared" + relative;
}

// Index opening is turned off, so only the DBF itself is read. The counts and values are fixed
// facts of this one sample file.
TEST(SampleTable, ReadsTheFactsOtherReadersFound) {
  DbfFile::Options options;
  options.openIndexes = false;
  auto table = DbfFile::Open(SamplePath(), options);
  ASSERT_EQ(table->RecordCount(), 2080u);
  const auto& fields = table->Structure().fields;
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].name, "CDINDX");
  EXPECT_EQ(fields[0].type, 'C');
  EXPECT_EQ(fields[0].width, 2);
  EXPECT_EQ(fields[1].name, "DTCOTA");
  EXPECT_EQ(fields[1].type, 'D');
  EXPECT_EQ(fields[2].name, "VLCOTA");
  EXPECT_EQ(fields[2].type, 'N');
  EXPECT_EQ(fields[2].width, 12);
  EXPECT_EQ(fields[2].decimals, 4);

  DbfRecord record = table->NewRecordBuffer();
  struct Fact {
    std::uint32_t recno;
    const char* code;
    DateTime date;
    double value;
  };
  const Fact facts[] = {{1, "01", DateTime::Encode(1993, 1, 31), 53.0},
                        {2080, "99", DateTime::Encode(1999, 4, 30), 16.0}};
  // Checks the first and the last record (2080), which covers both ends of the record area.
  for (const auto& f : facts) {
    table->ReadRecord(f.recno, record);
    EXPECT_EQ(table->Value(record, fields[0]).AsString(), f.code);
    EXPECT_EQ(table->Value(record, fields[1]).AsDateTime(), f.date);
    EXPECT_EQ(table->Value(record, fields[2]).AsFloat(), f.value);
  }
  // Every record reads without error.
  for (std::uint32_t r = 1; r <= table->RecordCount(); ++r) {
    table->ReadRecord(r, record);
    for (const auto& field : fields) table->Value(record, field);
  }
}

// python3-dbf (Debian's package) reads what we write.
TEST(IndependentReader, PythonDbfReadsOurTable) {
  // std::system returns nonzero when the interpreter or the module is missing, so the test is
  // skipped instead of failed.
  if (std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-dbf is not installed (/usr/bin/python3 -c 'import dbf')";
  TempDir dir;
  // The third row is built deleted, so the reader must see the deletion flag and print "deleted"
  // instead of its values.
  TableBuilder(dir / "ORACLE.DBF")
      .Version(0xF5)
      .Column("NOME", 'C', 8)
      .Column("VALOR", 'N', 10, 2)
      .Column("DIA", 'D')
      .Column("ATIVO", 'L')
      .Column("OBS", 'M')
      .Row({"Ação", 12.5, DateTime::Encode(2024, 5, 17), true, "memo um"})
      .Row({"b", -3.0, nullptr, false, ""})
      .DeletedRow({"apagado", 1.0, nullptr, false, ""})
      .Build();
  const std::string script = dir / "read.py";
  // The script writes its output as UTF-8 and joins lines with no trailing newline. That lets the
  // expected text hold "Ação" as a plain literal and end without a newline.
  WriteFileBytes(script,
                 "import dbf, sys\n"
                 "t = dbf.Table(sys.argv[1], codepage='cp1252')\n"
                 "t.open()\n"
                 "out = []\n"
                 "for r in t:\n"
                 "    if dbf.is_deleted(r):\n"
                 "        out.append('deleted')\n"
                 "        continue\n"
                 "    out.append('|'.join([r.nome.rstrip(), '%.2f' % r.valor, str(r.dia), str(r.ativo), r.obs.rstrip()]))\n"
                 "open(sys.argv[2], 'w', encoding='utf-8').write('\\n'.join(out))\n");
  const std::string command = "/usr/bin/python3 " + script + " " + (dir / "ORACLE.DBF") + " " + (dir / "out.txt");
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Row 2's empty date must read as None in the other reader, and its empty memo as an empty
  // string.
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"),
            "Ação|12.50|2024-05-17|True|memo um\n"
            "b|-3.00|None|False|\n"
            "deleted");
}

// Perl's XBase reads the records and the structural index's order we wrote.
TEST(IndependentReader, PerlXBaseReadsOurTableAndTag) {
  // Skipped unless both XBase and XBase::Index load.
  if (std::system("perl -MXBase -MXBase::Index -e 1 2>/dev/null") != 0)
    GTEST_SKIP() << "Perl XBase is not installed (libdbd-xbase-perl)";
  TempDir dir;
  TableBuilder(dir / "PERL.DBF")
      .Version(0x03)
      .Column("CODIGO", 'C', 4)
      .Column("VALOR", 'N', 8, 2)
      .Column("DIA", 'D')
      .Tag("CODIGO", "CODIGO")
      .Row({"c", 1.25, DateTime::Encode(2020, 2, 29)})
      .Row({"a", -7.0, nullptr})
      .Row({"b", 0.5, DateTime::Encode(1999, 12, 31)})
      .Build();
  // The script prints every record in file order as code|value|date, then walks tag CODIGO of the
  // builder's structural PERL.CDX, printing key=record number.
  const std::string script = dir / "read.pl";
  WriteFileBytes(script,
                 "use XBase; use XBase::Index;\n"
                 "my $t = XBase->new($ARGV[0]) or die XBase->errstr;\n"
                 "open(my $out, '>', $ARGV[2]) or die;\n"
                 "for my $i (0 .. $t->last_record) {\n"
                 "  my ($del, $c, $v, $d) = $t->get_record($i, 'CODIGO', 'VALOR', 'DIA');\n"
                 "  print $out join('|', $c, $v, defined $d ? $d : ''), \"\\n\";\n"
                 "}\n"
                 "my $x = XBase::Index->new($ARGV[1], 'tag' => 'CODIGO', 'type' => 'C') or die XBase::Index->errstr;\n"
                 "$x->prepare_select;\n"
                 "while (my ($key, $rec) = $x->fetch) { print $out \"$key=$rec\\n\"; }\n");
  // The script's stderr is saved and shown if the run fails.
  const std::string command = "perl " + script + " " + (dir / "PERL.DBF") + " " + (dir / "PERL.CDX") + " " +
                              (dir / "out.txt") + " 2>" + (dir / "err.txt");
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(dir / "err.txt");
  // The last three lines are the tag order: keys a, b and c map to records 2, 3 and 1, the reverse
  // of the insertion order for a and c.
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"),
            "c|1.25|20200229\n"
            "a|-7|\n"
            "b|0.5|19991231\n"
            "a=2\n"
            "b=3\n"
            "c=1\n");
}

// Damaged files: each gives a DbError, never a crash or a read past the file.
TEST(DamagedTable, EveryDamageIsAClearError) {
  TempDir dir;
  TableBuilder(dir / "OK.DBF").Version(0x30).Column("NOME", 'C', 4).Column("OBS", 'M')
      .Row({"a", "memo"}).Row({"b", "outro"}).Build();
  const std::string good = ReadFileBytes(dir / "OK.DBF");
  const std::string goodMemo = ReadFileBytes(dir / "OK.FPT");
  // The header length is read from bytes 8 and 9 of the good file, so the record offsets below
  // follow the table's real layout.
  const std::size_t headerLength = static_cast<unsigned char>(good[8]) | (static_cast<unsigned char>(good[9]) << 8);
  // This is where OBS starts in record 1: past the header, the 1-byte deletion flag and the 4-byte
  // NOME field.
  const std::size_t memoFieldOffset = headerLength + 1 + 4;

  // Returns a copy of the good table with `bytes` overwritten at offset `at`, leaving the file's
  // length unchanged.
  auto with = [&](std::size_t at, std::string bytes) {
    std::string copy = good;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  struct Case {
    const char* what;
    std::string table;
    std::string memo;
  };
  // The cases damage either the table or the memo file, never both. They hit the record count
  // (offset 4), header length (8), record length (10), the first descriptor's type byte (32 + 11)
  // and width byte (32 + 16), and record 1's memo pointer.
  const Case cases[] = {
      {"empty file", "", goodMemo},
      {"truncated header", good.substr(0, 20), goodMemo},
      {"truncated records", good.substr(0, headerLength + 5), goodMemo},
      {"record count past the file", with(4, std::string("\xFF\xFF\x00\x00", 4)), goodMemo},
      {"header length past the file", with(8, std::string("\xFF\x7F", 2)), goodMemo},
      {"header length too small", with(8, std::string("\x10\x00", 2)), goodMemo},
      {"record length zero", with(10, std::string("\x00\x00", 2)), goodMemo},
      {"fields wider than the record", with(10, std::string("\x03\x00", 2)), goodMemo},
      {"field of width zero", with(32 + 16, std::string("\x00", 1)), goodMemo},
      {"date of width 3", with(32 + 11, "D"), goodMemo},
      {"memo pointer past the end", with(memoFieldOffset, std::string("\xFF\xFF\x00\x00", 4)), goodMemo},
      {"memo inside the header", with(memoFieldOffset, std::string("\x01\x00\x00\x00", 4)), goodMemo},
      {"memo length past the end", good, goodMemo.substr(0, goodMemo.size() - 64 + 10)},
      {"memo block size zero", good, goodMemo.substr(0, 6) + std::string(2, '\0') + goodMemo.substr(8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(dir / "BAD.DBF", c.table);
    WriteFileBytes(dir / "BAD.FPT", c.memo);
    try {
      DbfFile::Options options;
      auto table = DbfFile::Open(dir / "BAD.DBF", options);
      DbfRecord record = table->NewRecordBuffer();
      // Opening alone may succeed, so every field of every record is decoded. Damage noticed only
      // on reading still has to raise DbError.
      for (std::uint32_t r = 1; r <= table->RecordCount(); ++r) {
        table->ReadRecord(r, record);
        for (const auto& field : table->Structure().fields) table->Value(record, field);
      }
      ADD_FAILURE() << "read without error";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("BAD."), std::string::npos) << e.what();
      // rfind with position 0 tests for the "memo" prefix. Every memo case except the zero block
      // size must also name the field as "campo OBS".
      if (std::string(c.what).rfind("memo", 0) == 0 && std::string(c.what) != "memo block size zero") {
        EXPECT_NE(std::string(e.what()).find("campo OBS"), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace quenlo::platform::db
