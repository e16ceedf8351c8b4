// A write that fails or is refused leaves the table, its memo file and its
// index files byte for byte as they were.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/db/binary_file.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/table.h"
#include "platform/db/table_builder.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

std::map<std::string, std::string> Snapshot(const TempDir& dir, const std::vector<std::string>& names) {
  std::map<std::string, std::string> files;
  for (const auto& n : names) files[n] = ReadFileBytes(dir / n);
  return files;
}

// Fails the n-th write (counting from 1) as a full disk would; the writes
// after it pass, so putting bytes back can be checked.
class FailNthWrite {
 public:
  explicit FailNthWrite(int n) {
    BinaryFile::SetWriteGate([this, n](const std::string&, std::uint64_t, std::size_t) { return ++count_ != n; });
  }
  ~FailNthWrite() { BinaryFile::SetWriteGate(nullptr); }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

struct Fixture {
  TempDir dir;
  std::vector<std::string> files;
  explicit Fixture(bool withTags) {
    TableBuilder builder(dir / "ITEM.DBF");
    builder.Column("CODITEM", 'C', 5).Column("DESCRICAO", 'C', 20).Column("PRECO", 'N', 10, 2).Column("OBS", 'M');
    if (withTags) builder.Tag("CODITEM", "CODITEM").Tag("DESCR", "UPPER(DESCRICAO)").Tag("PRECO", "PRECO");
    for (int i = 1; i <= 40; ++i)
      builder.Row({std::to_string(100 + i), "item " + std::to_string(i), i * 1.5, i % 2 ? "memo" : ""});
    builder.Build();
    files = {"ITEM.DBF", "ITEM.FPT"};
    if (withTags) files.push_back("ITEM.CDX");
  }
};

// Runs `change` with the n-th write failing, for n = 1, 2, ... until it
// succeeds; every failed run must leave the files unchanged.
void EveryFailurePointLeavesFilesUnchanged(bool withTags, const std::function<void(Table&)>& change,
                                           const std::string& memoAfter) {
  for (int n = 1; n < 200; ++n) {
    SCOPED_TRACE("failing write " + std::to_string(n));
    Fixture f(withTags);
    const auto before = Snapshot(f.dir, f.files);
    Connection connection(f.dir.Path());
    connection.Connect();
    Table table(connection);
    table.SetTableName("ITEM");
    table.Open();
    bool failed = false;
    {
      FailNthWrite gate(n);
      try {
        change(table);
      } catch (const DbError&) {
        failed = true;
      }
    }
    if (!failed) {
      // Every failure point before this one was checked: the table, the memo
      // and its header at least.
      EXPECT_GE(n, withTags ? 5 : 4);
      return;
    }
    EXPECT_EQ(Snapshot(f.dir, f.files), before);
    // The dataset kept its pending row: posting again now succeeds and
    // leaves consistent index files.
    ASSERT_NO_THROW(table.Post());
    EXPECT_EQ(table.FieldByName("OBS").AsString(), memoAfter);
    for (const auto& index : table.File().Indexes().Files()) EXPECT_NO_THROW(index->Verify());
  }
  ADD_FAILURE() << "the change never succeeded";
}

const std::string kEditedMemo(300, 'z');

void EditWithMemo(Table& t) {
  ASSERT_TRUE(t.Locate("CODITEM", {FieldValue::FromText("107")}));
  t.Edit();
  t.FieldByName("CODITEM").SetAsString("999");
  t.FieldByName("DESCRICAO").SetAsString("outro");
  t.FieldByName("OBS").SetAsString(kEditedMemo);
  t.Post();
}

void AppendWithMemo(Table& t) {
  t.Append();
  t.FieldByName("CODITEM").SetAsString("500");
  t.FieldByName("DESCRICAO").SetAsString("novo");
  t.FieldByName("PRECO").SetAsFloat(3);
  t.FieldByName("OBS").SetAsString("memo novo");
  t.Post();
}

TEST(WriteSafety, FailedEditLeavesFilesUnchanged) { EveryFailurePointLeavesFilesUnchanged(false, EditWithMemo, kEditedMemo); }
TEST(WriteSafety, FailedAppendLeavesFilesUnchanged) { EveryFailurePointLeavesFilesUnchanged(false, AppendWithMemo, "memo novo"); }
TEST(WriteSafety, FailedEditLeavesTableMemoAndIndexUnchanged) {
  EveryFailurePointLeavesFilesUnchanged(true, EditWithMemo, kEditedMemo);
}
TEST(WriteSafety, FailedAppendLeavesTableMemoAndIndexUnchanged) {
  EveryFailurePointLeavesFilesUnchanged(true, AppendWithMemo, "memo novo");
}

TEST(WriteSafety, ValueTooWideIsRefusedBeforeAnyWrite) {
  Fixture f(false);
  const auto before = Snapshot(f.dir, f.files);
  Connection connection(f.dir.Path());
  connection.Connect();
  Table table(connection);
  table.SetTableName("ITEM");
  table.Open();
  table.First();
  table.Edit();
  table.FieldByName("DESCRICAO").SetAsString("mudou");
  EXPECT_THROW(table.FieldByName("PRECO").SetAsFloat(123456789.0), DbError);
  table.Cancel();
  EXPECT_EQ(Snapshot(f.dir, f.files), before);
}

}  // namespace
}  // namespace quenlo::platform::db
