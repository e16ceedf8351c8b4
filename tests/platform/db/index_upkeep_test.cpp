// The table keeps its index files right: every tag after edits and appends,
// lookups through tags, and refusal when a tag can't be computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/table_builder.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db {
namespace {

using testing::ReadFileBytes;
using testing::SharedDir;
using testing::TempDir;

// Uses the shared folder when cotacao.dbf can be read there; otherwise drops four path parts from
// this source file's path (the file name, db, platform, tests) and goes to shared beside that
// folder.
std::string SampleDir() {
  const std::string relative = "/data/dbf-samples";
  if (!ReadFileBytes(SharedDir() + relative + "/cotacao.dbf").empty()) return SharedDir() + relative;
  std::string here = __FILE__;
  for (int up = 0; up < 4; ++up) here = here.substr(0, here.rfind('/'));
  return here + "/../shared" + relative;
}

TEST(SampleIndex, WalksAndLocatesThroughTheOtherEnginesTag) {
  Connection connection(SampleDir());
  connection.Connect();
  Table table(connection);
  table.SetTableName("COTACAO");
  table.SetIndexName("COTACAO1");
  table.Open();
  std::vector<std::uint32_t> order;
  // Stops after four records, so only the head of the tag's order is checked.
  for (; !table.Eof() && order.size() < 4; table.Next()) order.push_back(table.RecNo());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 2, 3, 4}));

  // Locate takes field names joined by ';' and one value per name in the same order; the date goes
  // in as day/month/year text.
  ASSERT_TRUE(table.Locate("CDINDX;DTCOTA", {FieldValue::FromText("99"), FieldValue::FromText("30/04/1999")}));
  EXPECT_EQ(table.RecNo(), 2080u);
  EXPECT_EQ(table.FieldByName("VLCOTA").AsFloat(), 16.0);
  table.Next();
  EXPECT_TRUE(table.Eof());  // the greatest key of the tag

  Query q(connection);
  q.SetSql("select count(*) as N, min(DTCOTA) as D from cotacao where CDINDX = '01'");
  q.Open();
  EXPECT_GT(q.FieldByName("N").AsInteger(), 0);
  EXPECT_EQ(q.FieldByName("D").AsDateTime(), DateTime::Encode(1993, 1, 31));
}

// A table whose tags cover a character key, an expression, a number, a
// descending order and a FOR filter.
struct Items {
  // Declared before connection, so it is built first and destroyed last, outliving the connection
  // that points at it.
  TempDir dir;
  Connection connection;
  Items() {
    TableBuilder builder(dir / "ITEM.DBF");
    builder.Column("CODITEM", 'C', 5).Column("DESCRICAO", 'C', 12).Column("PRECO", 'N', 10, 2)
        .Column("STATUS", 'C', 1).Column("DTCAD", 'D')
        .Tag("CODITEM", "CODITEM")
        .Tag("DESCR", "UPPER(DESCRICAO)+DTOS(DTCAD)")
        .Tag("PRECO", "PRECO")
        .Tag("PRECODESC", "PRECO", "", true)
        .Tag("ATIVOS", "CODITEM", "STATUS <> 'I'");
    // Since 7 and 31 share no factor, i*7%31 is distinct for i = 1..30, so the codes are
    // 1001..1030 with none repeated (i=5 gives 35%31=4, "1004"); descriptions repeat every 9 rows,
    // and every fourth row has STATUS 'I'.
    for (int i = 1; i <= 30; ++i)
      builder.Row({std::to_string(1000 + i * 7 % 31), "item " + std::to_string(i % 9), (i * 37 % 23) * 1.25,
                   i % 4 ? "A" : "I", DateTime::Encode(2020, 1 + i % 12, 1 + i % 28)});
    builder.Build();
    connection.SetPath(dir.Path());
    connection.Connect();
  }
};

// Walks every tag and checks it holds exactly the live and deleted records
// its FOR admits, in key order (record number breaking ties).
void ExpectEveryTagMatchesTheRecords(DbfFile& file) {
  // Rereads the file so records and tags written through Table are seen.
  file.Refresh();
  DbfRecord record = file.NewRecordBuffer();
  for (const auto& ref : file.Indexes().AllTags()) {
    SCOPED_TRACE("tag " + ref.Info().name);
    std::vector<std::pair<std::string, std::uint32_t>> expected;
    for (std::uint32_t r = 1; r <= file.RecordCount(); ++r) {
      file.ReadRecord(r, record, true);
      // KeyFor gives no key when the tag's FOR rejects the record, so those records must not
      // appear in the walk.
      if (auto key = ref.index->KeyFor(ref.tag, record)) expected.emplace_back(*key, r);
    }
    // Sorting the pairs orders them by key, with record number breaking ties, which is the
    // ascending tag order.
    std::sort(expected.begin(), expected.end());
    if (ref.Info().descending) {
      // Greatest key first; equal keys keep their record order.
      std::stable_sort(expected.begin(), expected.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    std::vector<std::pair<std::string, std::uint32_t>> walked;
    for (auto c = ref.index->First(ref.tag); c.Valid(); c.Next()) walked.emplace_back(c.Key(), c.Recno());
    if (ref.Info().descending) {
      // Ties may come in either record order; compare keys in order and the sets.
      std::vector<std::string> wantKeys, gotKeys;
      for (const auto& e : expected) wantKeys.push_back(e.first);
      for (const auto& e : walked) gotKeys.push_back(e.first);
      EXPECT_EQ(gotKeys, wantKeys);
      // Sorting both lists turns the comparison below into a check that they hold the same key and
      // record pairs.
      std::sort(walked.begin(), walked.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(walked, expected);
  }
  // Each index file's own consistency check runs after all the walks.
  for (const auto& index : file.Indexes().Files()) EXPECT_NO_THROW(index->Verify());
}

TEST(IndexUpkeep, EveryTagStaysRightThroughEditsAndAppends) {
  Items items;
  Table table(items.connection);
  table.SetTableName("ITEM");
  table.Open();
  // The fixed seed makes every run perform the same 300 steps.
  std::mt19937 random(5);
  for (int step = 0; step < 300; ++step) {
    if (random() % 3 == 0) {
      table.Append();
    } else {
      // Draws a record number within the current count, which grows as appends are posted.
      const std::uint32_t target = 1 + random() % table.RecordCount();
      table.First();
      while (!table.Eof() && table.RecNo() != target) table.Next();
      // When the walk never meets that record number, nothing is written in this step.
      if (table.Eof()) continue;
      table.Edit();
    }
    // Codes come from only 50 values, so many records share a key; prices run from -100 to 399.75
    // in quarters, so negative numbers land in the numeric tags too.
    table.FieldByName("CODITEM").SetAsString(std::to_string(1000 + random() % 50));
    table.FieldByName("DESCRICAO").SetAsString("Item " + std::to_string(random() % 20));
    table.FieldByName("PRECO").SetAsFloat(static_cast<double>(random() % 2000) / 4 - 100);
    table.FieldByName("STATUS").SetAsString(random() % 3 ? "A" : "I");
    // One write in five leaves DTCAD empty, which feeds an empty date into the DESCR expression.
    if (random() % 5 == 0)
      table.FieldByName("DTCAD").Clear();
    else
      table.FieldByName("DTCAD").SetAsDateTime(DateTime::Encode(2021, 1 + random() % 12, 1 + random() % 28));
    table.Post();
  }
  ExpectEveryTagMatchesTheRecords(table.File());
}

TEST(IndexUpkeep, SqlAndLocateUseTagsAndAgreeWithFullScans) {
  Items items;
  struct Case {
    std::string where;
    const char* planHas;     // what the query plan names
    // For example, "CODITEM = 1014" is checked against "+CODITEM = '1014'", because the number
    // compares as text.
    std::string scanWhere{};  // the same condition no tag can serve; made from `where` when empty
  };
  const Case cases[] = {
      {"CODITEM = '1014'", "INDEX 1:CODITEM"},
      {"CODITEM = '1014  '", "INDEX 1:CODITEM"},
      {"CODITEM = '101400'", "INDEX 1:CODITEM"},  // longer than the field: nothing
      {"CODITEM IN ('1007', '1014', '9999')", "INDEX 1:CODITEM"},
      // A number against a text column compares as its text.
      {"CODITEM = 1014", "INDEX 1:CODITEM", "+CODITEM = '1014'"},
      {"CODITEM = 1014.0", "INDEX 1:CODITEM", "+CODITEM = '1014.0'"},
      {"PRECO = 10", "INDEX 1:PRECO"},
      {"PRECO BETWEEN 5 AND 12.5", "INDEX 14:PRECO"},  // a range with both bounds
      {"PRECO > 20", "INDEX 6:PRECO"},
      {"CODITEM >= '1010' AND CODITEM < '1020'", "INDEX 14:CODITEM"},
      // No tag on DESCRICAO alone: the scan tests the record bytes (plan 3, column 1).
      {"DESCRICAO = 'item 3'", "INDEX 259"},
      {"DESCRICAO = 'item 3   '", "INDEX 259"},
      {"DESCRICAO = 'Item 3'", "INDEX 259"},
      {"DESCRICAO = 'item 3 and more'", "INDEX 259"},
      {"DESCRICAO = 'iteł 3'", "INDEX 259"},
      {"DESCRICAO = NULL", "INDEX 259"},
      {"STATUS = 'I' AND DESCRICAO <> 'item 1'", "INDEX 771"},
  };
  Query q(items.connection);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    q.SetSql("explain query plan select * from ITEM where " + c.where);
    q.Open();
    std::string plan;
    // Joins the detail column of every plan row, one row per line, so planHas can match any of
    // them.
    for (; !q.Eof(); q.Next()) plan += q.FieldByName("detail").AsString() + "\n";
    EXPECT_NE(plan.find(c.planHas), std::string::npos) << plan;

    // The same rows as a scan that no tag can serve (the column inside an expression).
    q.SetSql("select rowid from ITEM where " + c.where + " order by rowid");
    q.Open();
    std::vector<std::int64_t> viaTag;
    for (; !q.Eof(); q.Next()) viaTag.push_back(q.Fields()[0].AsInteger());
    // With no scanWhere given, the first mention of each known column gets a leading '+': "STATUS
    // = 'I' AND DESCRICAO <> 'item 1'" becomes "+STATUS = 'I' AND +DESCRICAO <> 'item 1'".
    std::string scanned = c.scanWhere;
    if (scanned.empty()) {
      scanned = c.where;
      for (const char* column : {"CODITEM", "PRECO", "DESCRICAO", "STATUS"}) {
        const auto at = scanned.find(column);
        if (at != std::string::npos) scanned.replace(at, std::string(column).size(), std::string("+") + column);
      }
    }
    q.SetSql("select rowid from ITEM where " + scanned + " order by rowid");
    q.Open();
    std::vector<std::int64_t> viaScan;
    for (; !q.Eof(); q.Next()) viaScan.push_back(q.Fields()[0].AsInteger());
    // Both queries order by rowid, so the lists match only if they pick exactly the same rows.
    EXPECT_EQ(viaTag, viaScan);
  }
}

TEST(IndexUpkeep, LocateThroughATagFindsWhatAScanFinds) {
  Items items;
  Table table(items.connection);
  table.SetTableName("ITEM");
  table.Open();
  // One buffer serves both loops; code is copied out before the inner loop overwrites it.
  DbfRecord record = table.File().NewRecordBuffer();
  for (std::uint32_t r = 1; r <= table.RecordCount(); ++r) {
    table.File().ReadRecord(r, record, true);
    const std::string code = table.File().Value(record, *table.File().Directory().Find("CODITEM")).AsString();
    ASSERT_TRUE(table.Locate("CODITEM", {FieldValue::FromText(code)}));
    // The first record in file order with that code, as a scan would find.
    std::uint32_t first = 0;
    for (std::uint32_t s = 1; s <= table.RecordCount() && first == 0; ++s) {
      table.File().ReadRecord(s, record, true);
      if (table.File().Value(record, *table.File().Directory().Find("CODITEM")).AsString() == code) first = s;
    }
    // With the builder's thirty distinct codes, the first match is always record r itself.
    EXPECT_EQ(table.RecNo(), first) << code;
  }
  // "0000" is outside 1001..1030, so no record matches.
  EXPECT_FALSE(table.Locate("CODITEM", {FieldValue::FromText("0000")}));
}

TEST(IndexUpkeep, AnUnusableTagMakesTheTableReadOnlyNamingTableTagAndExpression) {
  TempDir dir;
  // The index was built when the table still had the column ANTIGO.
  TableBuilder(dir / "OLD.DBF").Column("CODIGO", 'C', 4).Column("ANTIGO", 'C', 4).Tag("VELHA", "ANTIGO+CODIGO")
      .Build();
  TableBuilder(dir / "ITEM.DBF").Column("CODIGO", 'C', 4).Row({"a"}).Build();
  // ITEM gets an index whose VELHA tag refers to ANTIGO, a column ITEM lacks.
  testing::WriteFileBytes(dir / "ITEM.CDX", ReadFileBytes(dir / "OLD.CDX"));
  // Byte snapshots taken before opening, to prove that neither refused write changed either file.
  const std::string tableBefore = ReadFileBytes(dir / "ITEM.DBF");
  const std::string indexBefore = ReadFileBytes(dir / "ITEM.CDX");

  Connection connection(dir.Path());
  connection.Connect();
  Table table(connection);
  table.SetTableName("ITEM");
  // Named in lower case, while the file on disk is upper case.
  table.IndexFiles() = {"item.cdx"};
  table.Open();
  EXPECT_EQ(table.FieldByName("CODIGO").AsString(), "a");  // reading goes on
  for (const bool append : {false, true}) {
    try {
      // Both the edit path and the append path must refuse.
      if (append) table.Append(); else table.Edit();
      table.FieldByName("CODIGO").SetAsString("b");
      table.Post();
      // Reached only if Post wrote without throwing.
      ADD_FAILURE() << "written";
    } catch (const DbError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("ITEM"), std::string::npos) << message;
      EXPECT_NE(message.find("VELHA"), std::string::npos) << message;
      EXPECT_NE(message.find("ANTIGO+CODIGO"), std::string::npos) << message;
    }
    // Drops the pending change so the next pass can begin a new Edit or Append.
    table.Cancel();
  }
  EXPECT_EQ(ReadFileBytes(dir / "ITEM.DBF"), tableBefore);
  EXPECT_EQ(ReadFileBytes(dir / "ITEM.CDX"), indexBefore);
}

}  // namespace
}  // namespace quenlo::platform::db

namespace quenlo::platform::db {
namespace {

TEST(IndexFiles, ListedFilesOpenWithoutCaseAndAreKeptUpToDate) {
  TempDir dir;
  TableBuilder(dir / "ITEM.DBF")
      .Column("CODITEM", 'C', 5).Column("DESCRICAO", 'C', 10)
      .Tag("ITEM", "DESCRICAO")
      .IndexFile("CODITEM.cdx", {{"CODITEM", "CODITEM", "", false, false}})
      .IndexFile("SIDESCIT.cdx", {{"SIDESCIT", "UPPER(DESCRICAO)", "", true, false}})
      .Row({"   30", "c"}).Row({"   10", "a"}).Row({"   20", "b"})
      .Build();
  Connection connection(dir.Path());
  connection.Connect();
  Table table(connection);
  table.SetTableName("item");
  // The names differ in case from the files on disk.
  table.IndexFiles() = {"coditem.CDX", "SIDESCIT.CDX"};
  table.SetIndexName("CODITEM");
  table.Open();
  // The file holding tag ITEM, built from Tag, counts alongside the two listed files.
  EXPECT_EQ(table.File().Indexes().Files().size(), 3u);
  table.Append();
  // The codes are space-padded on the left, so text order matches number order and "   15" lands
  // between "   10" and "   20".
  table.FieldByName("CODITEM").SetAsString("   15");
  table.FieldByName("DESCRICAO").SetAsString("d");
  table.Post();
  std::vector<std::string> order;
  for (table.First(); !table.Eof(); table.Next()) order.push_back(table.FieldByName("CODITEM").AsString());
  EXPECT_EQ(order, (std::vector<std::string>{"   10", "   15", "   20", "   30"}));
  table.SetIndexName("SIDESCIT");  // descending
  order.clear();
  for (table.First(); !table.Eof(); table.Next()) order.push_back(table.FieldByName("DESCRICAO").AsString());
  // UPPER(DESCRICAO) descending puts the appended "d" first.
  EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "b", "a"}));
  ExpectEveryTagMatchesTheRecords(table.File());
  // An unknown tag name is refused with DbError.
  EXPECT_THROW(table.SetIndexName("NENHUMA"), DbError);
}

}  // namespace
}  // namespace quenlo::platform::db

namespace quenlo::platform::db {
namespace {

// Two programs on one table: each has its own open files and caches.
TEST(TwoWriters, KeysStayRightWhenTwoOpenTablesTakeTurns) {
  Items items;
  // A second connection gives table b its own open files and caches, apart from table a's.
  Connection other(items.dir.Path());
  other.Connect();
  Table a(items.connection), b(other);
  for (Table* t : {&a, &b}) {
    t->SetTableName("ITEM");
    t->Open();
  }
  for (int step = 0; step < 40; ++step) {
    // Even steps write through b and odd steps through a, so each writer follows a change it did
    // not make.
    Table& t = step % 2 ? a : b;
    // Steps 0, 3, ..., 39 append (14 of them); the rest edit the record reached by skipping step%7
    // from the first.
    if (step % 3 == 0) {
      t.Append();
    } else {
      t.First();
      for (int skip = 0; skip < step % 7; ++skip) t.Next();
      t.Edit();
    }
    // Every step writes its own code, 2000 + step.
    t.FieldByName("CODITEM").SetAsString(std::to_string(2000 + step));
    t.FieldByName("PRECO").SetAsFloat(step);
    t.Post();
  }
  // A new connection reads only what reached the files, with no cache left over from either
  // writer.
  Connection fresh(items.dir.Path());
  fresh.Connect();
  Table check(fresh);
  check.SetTableName("ITEM");
  check.Open();
  ExpectEveryTagMatchesTheRecords(check.File());
}

}  // namespace
}  // namespace quenlo::platform::db
