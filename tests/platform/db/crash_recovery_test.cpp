// A writer that dies midway (killed, machine reset with the page cache kept)
// leaves a journal beside the table; the next open takes the change back, so
// the files are byte for byte as before the write. A change another program
// made since is never undone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "platform/db/binary_file.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/dbf_file.h"
#include "platform/db/table.h"
#include "platform/db/table_builder.h"
#include "platform/db/undo_journal.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

const std::vector<std::string> kFiles = {"ITEM.DBF", "ITEM.FPT", "ITEM.CDX", "EXTRA.CDX"};

// Size and hash of every file: enough to tell a byte apart, short in a failure.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& n : kFiles) {
    const std::string bytes = ReadFileBytes(dir / n);
    files[n] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

// ITEM with a memo, 2 tags in its structural CDX and 1 in a listed file.
void Build(const TempDir& dir) {
  TableBuilder builder(dir / "ITEM.DBF");
  builder.Column("CODITEM", 'C', 5).Column("DESCRICAO", 'C', 20).Column("PRECO", 'N', 10, 2).Column("OBS", 'M');
  builder.Tag("CODITEM", "CODITEM").Tag("PRECO", "PRECO");
  builder.IndexFile("EXTRA.CDX", {{"DESCR", "UPPER(DESCRICAO)", "", false, false}});
  for (int i = 1; i <= 300; ++i)
    builder.Row({std::to_string(100 + i), "item " + std::to_string(i), i * 1.5, i % 2 ? "memo" : ""});
  builder.Build();
}

std::unique_ptr<DbfFile> OpenItem(const TempDir& dir) {
  DbfFile::Options options;
  options.writable = true;
  options.indexFiles = {"EXTRA.CDX"};
  return DbfFile::Open(dir / "ITEM.DBF", options);
}

void Set(DbfFile& t, DbfFile::Change& c, const char* field, const FieldValue& v) {
  t.SetValue(c, *t.Directory().Find(field), v);
}

// Moves every key of record 150 and makes its memo outgrow its blocks.
void EditMovingKeys(DbfFile& t) {
  DbfRecord record = t.NewRecordBuffer();
  t.ReadRecord(150, record, true);
  auto change = t.ChangeOf(record);
  Set(t, change, "CODITEM", FieldValue::FromText("999"));
  Set(t, change, "DESCRICAO", FieldValue::FromText("AAA primeiro"));
  Set(t, change, "PRECO", FieldValue::FromFloat(0.5));
  Set(t, change, "OBS", FieldValue::FromText(std::string(500, 'm')));
  t.Update(150, change);
}

void AppendWithMemo(DbfFile& t) {
  auto change = t.BlankChange();
  Set(t, change, "CODITEM", FieldValue::FromText("500"));
  Set(t, change, "DESCRICAO", FieldValue::FromText("novo"));
  Set(t, change, "PRECO", FieldValue::FromFloat(3));
  Set(t, change, "OBS", FieldValue::FromText("memo novo"));
  t.Append(change);
}

// Which write the writer dies before: (file written, its number counting from 1).
using DeathPoint = std::function<bool(const std::string& path, int n)>;

// Runs `change` in a child process that dies (as with SIGKILL) just before
// the write `dieAt` picks. True when it died; false when the change finished first.
bool DieBeforeWrite(const TempDir& dir, const std::function<void(DbfFile&)>& change, const DeathPoint& dieAt) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      auto table = OpenItem(dir);
      int count = 0;
      BinaryFile::SetWriteGate([&](const std::string& path, std::uint64_t, std::size_t) {
        if (dieAt(path, ++count)) ::_exit(9);
        return true;
      });
      change(*table);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 9 || WEXITSTATUS(status) == 0)) << status;
  return WEXITSTATUS(status) == 9;
}

struct ChangeCase {
  const char* name;
  std::function<void(DbfFile&)> change;
};

const ChangeCase kChanges[] = {{"edit moving keys and growing a memo", EditMovingKeys},
                               {"append with a memo", AppendWithMemo}};

TEST(CrashRecovery, ADeathAtEveryWriteIsTakenBackByTheNextOpen) {
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.name);
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE("died before write " + std::to_string(n));
      TempDir dir;
      Build(dir);
      const auto before = Snapshot(dir);
      if (!DieBeforeWrite(dir, c.change, [n](const std::string&, int count) { return count == n; })) {
        // The change finished: it stays, and the indexes match the table.
        EXPECT_FALSE(JournalExists(dir / "ITEM.DBF-journal"));
        auto table = OpenItem(dir);
        EXPECT_NE(Snapshot(dir), before);
        EXPECT_NO_THROW(table->Indexes().VerifyAgainst(table->RecordCount()));
        break;
      }
      auto table = OpenItem(dir);
      EXPECT_EQ(Snapshot(dir), before);
      EXPECT_FALSE(JournalExists(dir / "ITEM.DBF-journal"));
      // And the table takes the change again.
      ASSERT_NO_THROW(c.change(*table));
      EXPECT_NO_THROW(table->Indexes().VerifyAgainst(table->RecordCount()));
    }
    // Journal, memo, record, header, and pages of both index files.
    EXPECT_GE(n, 8);
  }
}

TEST(CrashRecovery, AWriterOfOursThatFindsAJournalTakesItBackFirst) {
  TempDir dir;
  Build(dir);
  auto table = OpenItem(dir);  // opened before the other writer dies
  const auto before = Snapshot(dir);
  ASSERT_TRUE(DieBeforeWrite(dir, AppendWithMemo, [](const std::string& path, int) {
    return path.ends_with("EXTRA.CDX");
  }));
  ASSERT_TRUE(JournalExists(dir / "ITEM.DBF-journal"));
  EditMovingKeys(*table);
  EXPECT_FALSE(JournalExists(dir / "ITEM.DBF-journal"));
  EXPECT_EQ(table->RecordCount(), 300u);
  EXPECT_NO_THROW(OpenItem(dir)->Indexes().VerifyAgainst(300));
  EXPECT_NE(Snapshot(dir), before);
}

// What another program does to the files after the writer died.
struct LaterChange {
  const char* name;
  std::function<void(const TempDir&)> apply;
  const char* reported;  // what the open says about the torn state it finds; "" when it opens
};

void PatchByte(const std::string& path, std::size_t at) {
  std::string bytes = ReadFileBytes(path);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
  WriteFileBytes(path, bytes);
}

// Another program appends a record of its own after ours.
void AppendAnotherRecord(const TempDir& d) {
  std::string bytes = ReadFileBytes(d / "ITEM.DBF");
  const std::size_t length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  bytes.pop_back();  // the end-of-file mark
  bytes += bytes.substr(bytes.size() - length) + "\x1A";
  const std::uint32_t count = static_cast<unsigned char>(bytes[4]) + 1;
  bytes[4] = static_cast<char>(count);
  WriteFileBytes(d / "ITEM.DBF", bytes);
}

TEST(CrashRecovery, AChangeMadeSinceByAnotherProgramIsNeverUndone) {
  const LaterChange kLater[] = {
      {"another program appended a record", AppendAnotherRecord, "Tabela ITEM inconsistente: "},
      {"the appended record was rewritten",
       [](const TempDir& d) { PatchByte(d / "ITEM.DBF", ReadFileBytes(d / "ITEM.DBF").size() - 3); },
       "Tabela ITEM inconsistente: Índice "},
      {"the index file grew", [](const TempDir& d) {
         WriteFileBytes(d / "ITEM.CDX", ReadFileBytes(d / "ITEM.CDX") + std::string(512, 'x'));
       }, "Tabela ITEM inconsistente: Índice "},
      {"the index file was cut short", [](const TempDir& d) {
         const std::string bytes = ReadFileBytes(d / "ITEM.CDX");
         WriteFileBytes(d / "ITEM.CDX", bytes.substr(0, bytes.size() / 2));
       }, ""},
  };
  for (const auto& later : kLater) {
    SCOPED_TRACE(later.name);
    TempDir dir;
    Build(dir);
    // Dies with the record, its count and the structural index written, the
    // listed index not yet: its tag DESCR lacks the new record's key.
    ASSERT_TRUE(DieBeforeWrite(dir, AppendWithMemo, [](const std::string& path, int) {
      return path.ends_with("EXTRA.CDX");
    }));
    later.apply(dir);
    const auto left = Snapshot(dir);
    std::string reported;
    try {
      OpenItem(dir);
    } catch (const DbError& e) {
      reported = e.what();
    }
    EXPECT_EQ(Snapshot(dir), left);
    EXPECT_FALSE(JournalExists(dir / "ITEM.DBF-journal"));
    if (*later.reported == '\0') continue;
    EXPECT_NE(reported.find(later.reported), std::string::npos) << reported;
    EXPECT_NE(reported.find(", tag "), std::string::npos) << reported;
  }
}

}  // namespace
}  // namespace quenlo::platform::db
