/*
 * Prepares the tables a kill test writes to, and runs a writer that changes them without end.
 * CreateTables copies the sample cotacao table and its index, builds COTEXTRA.CDX with two tags
 * over cotacao, and builds NOTAS with a memo column and three tags; TableFiles names the files
 * this leaves. RunWriter opens both tables writable, writes "ready" to the given descriptor and
 * then loops forever, appending to or editing one table per pass. Values come from a generator
 * seeded with seed, so the same seed repeats the same writes.
 */
#include "tests/platform/db/kill/kill_tables.h"

#include <unistd.h>

#include <filesystem>
#include <random>

#include "platform/clock/clock.h"
#include "platform/db/dbf_file.h"
#include "platform/db/index/cdx_index.h"
#include "platform/db/table_builder.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing::kill {

using namespace quenlo::platform;
using namespace quenlo::platform::db;

void CreateTables(const std::string& dir) {
  const std::string samples = SharedDir() + "/data/dbf-samples/";
  for (const char* name : {"cotacao.dbf", "cotacao.cdx"}) {
    std::filesystem::copy_file(samples + name, dir + "/" + name, std::filesystem::copy_options::overwrite_existing);
    // copy_file carries the source's permissions over, so owner write is added for the writer that
    // follows.
    std::filesystem::permissions(dir + "/" + name, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  DbfFile::Options bare;
  bare.openIndexes = false;
  auto cotacao = DbfFile::Open(dir + "/cotacao.dbf", bare);
  auto extra = CdxIndex::Create(dir + "/COTEXTRA.CDX",
                                {{"DATA", "DTOS(DTCOTA)+CDINDX", "", false, false},
                                 {"VALOR", "STR(VLCOTA,12,4)+CDINDX", "", false, false}},
                                cotacao->Structure().FieldInfos());
  DbfRecord record = cotacao->NewRecordBuffer();
  // Rebuild calls back once per record number; each call rereads into the same buffer and returns
  // it, so a returned record is valid only until the next call.
  extra->Rebuild(cotacao->RecordCount(), [&](std::uint32_t recno) -> const RecordView& {
    cotacao->ReadRecord(recno, record);
    return record;
  });

  TableBuilder notas(dir + "/NOTAS.DBF");
  notas.Version(0xF5)
      .Column("CODIGO", 'C', 8)
      .Column("DATA", 'D')
      .Column("VALOR", 'N', 12, 2)
      .Column("OBS", 'M')
      .Tag("CODIGO", "CODIGO")
      .Tag("DATA", "DTOS(DATA)+CODIGO")
      .Tag("VALOR", "STR(VALOR,12,2)+CODIGO");
  // Sixty rows with codes N1001..N1060, each with a short memo.
  for (int i = 1; i <= 60; ++i)
    notas.Row({"N" + std::to_string(1000 + i), DateTime::Encode(2020, 1 + i % 12, 1 + i % 28), i * 10.25,
               "nota " + std::to_string(i)});
  notas.Build();
}

std::vector<std::string> TableFiles() {
  return {"cotacao.dbf", "cotacao.cdx", "COTEXTRA.CDX", "NOTAS.DBF", "NOTAS.CDX", "NOTAS.FPT"};
}

namespace {

std::string Letters(std::mt19937& random, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('A' + random() % 26));
  return text;
}

DateTime SomeDay(std::mt19937& random) {
  return DateTime::Encode(1990 + static_cast<int>(random() % 40), 1 + static_cast<int>(random() % 12),
                          1 + static_cast<int>(random() % 28));
}

void Set(DbfFile& table, DbfFile::Change& change, const char* field, const FieldValue& value) {
  table.SetValue(change, *table.Directory().Find(field), value);
}

}  // namespace

void RunWriter(const std::string& dir, unsigned seed, int readyFd) {
  std::mt19937 random(seed);
  DbfFile::Options options;
  options.writable = true;
  options.indexFiles = kCotacaoIndexFiles;
  auto cotacao = DbfFile::Open(dir + "/cotacao.dbf", options);
  options.indexFiles.clear();
  auto notas = DbfFile::Open(dir + "/NOTAS.DBF", options);
  // Sent only after both tables are open, so the parent's timing of the kill starts from this
  // point.
  const auto ignored = ::write(readyFd, "ready\n", 6);
  (void)ignored;
  for (;;) {
    // 0 appends to cotacao, 1 edits cotacao, 2 appends to NOTAS, 3 and 4 edit NOTAS.
    const unsigned what = random() % 5;
    DbfFile& table = what < 2 ? *cotacao : *notas;
    DbfFile::Change change = table.BlankChange();
    std::uint32_t recno = 0;
    // An edit starts from the stored record, so fields not set below keep their values.
    if (what == 1 || what == 3 || what == 4) {  // an edit of a record already there
      recno = 1 + static_cast<std::uint32_t>(random() % table.RecordCount());
      DbfRecord record = table.NewRecordBuffer();
      table.ReadRecord(recno, record, true);
      change = table.ChangeOf(record);
    }
    if (&table == cotacao.get()) {
      Set(table, change, "CDINDX", FieldValue::FromText(Letters(random, 2)));
      Set(table, change, "DTCOTA", FieldValue::FromDate(SomeDay(random)));
      Set(table, change, "VLCOTA", FieldValue::FromFloat(static_cast<double>(random() % 1000000) / 100.0));
    } else {
      Set(table, change, "CODIGO", FieldValue::FromText("N" + Letters(random, 5)));
      Set(table, change, "DATA", FieldValue::FromDate(SomeDay(random)));
      Set(table, change, "VALOR", FieldValue::FromFloat(static_cast<double>(random() % 10000000) / 100.0));
      // Memos grow: an edit makes the text longer than the blocks it had.
      std::string text = recno ? table.Value(change.record, *table.Directory().Find("OBS")).AsString() : "";
      text += " " + Letters(random, 20 + random() % 200);
      // Past 4000 characters the memo starts over at 30 letters, keeping memos bounded.
      if (text.size() > 4000) text = Letters(random, 30);
      Set(table, change, "OBS", FieldValue::FromText(text));
    }
    if (recno) table.Update(recno, change);
    else table.Append(change);
  }
}

}  // namespace quenlo::testing::kill
