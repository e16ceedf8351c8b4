// Keeping a compound index up to date: appends, edits that move keys and
// removals through several tree levels, checked against a model of the table
// and by reopening the file; batches that fail leave the file as it was.
#include <gtest/gtest.h>

#include <random>

#include "platform/db/binary_file.h"
#include "platform/db/db_error.h"
#include "platform/db/index/cdx_index.h"
#include "platform/db/index/cdx_key.h"
#include "tests/platform/db/index/test_record.h"

namespace quenlo::platform::db {
namespace {

using namespace testing;
using quenlo::testing::ReadFileBytes;
using quenlo::testing::TempDir;

// These four fields give the tags character, numeric and date inputs.
const std::vector<FieldInfo> kFields = {
    {"CODE", 'C', 6, 0}, {"NAME", 'C', 20, 0}, {"PRICE", 'N', 12, 2}, {"DAY", 'D', 8, 0}};

// Each definition holds name, key expression, filter, descending and unique, in that order. DEAR's
// 14-byte key is the 6 bytes of CODE plus the 8 of DTOS. Its filter drops cheap and deleted rows.
const std::vector<CdxTagDefinition> kTags = {
    {"CODE", "CODE", "", false, false},
    {"NAMEDOWN", "UPPER(NAME)", "", true, false},
    {"PRICE", "PRICE", "", false, false},
    {"FAMILY", "LEFT(CODE,2)", "", false, true},
    {"DEAR", "ITEMS->CODE+DTOS(DAY)", "PRICE > 100 .AND. !DELETED()", false, false},
};

// The table as the test knows it: record number -> fields.
struct Model {
  // The map is ordered by record number, which Expected relies on to decide which record a unique
  // tag keeps.
  std::map<std::uint32_t, MapRecord> rows;
};

MapRecord Row(std::mt19937& random) {
  static const char* const kWords[] = {"alpha", "Bravo", "charlie", "DELTA", "echo", "foxtrot", "golf"};
  MapRecord row;
  char code[8];
  // Two digits 00–29 followed by four digits make six characters, which fit code[8] with the
  // terminator. So FAMILY (LEFT(CODE,2)) has at most 30 distinct keys and its unique rule is
  // exercised.
  std::snprintf(code, sizeof code, "%02u%04u", static_cast<unsigned>(random() % 30), static_cast<unsigned>(random() % 10000));
  row.fields["CODE"] = Text(code, 6);
  // Mixed-case words make UPPER(NAME) fold keys together, and the suffix up to 499 leaves many
  // duplicates.
  row.fields["NAME"] = Text(std::string(kWords[random() % 7]) + " " + std::to_string(random() % 500), 20);
  // Cents from -10000 to 29999 give prices from -100.00 to 299.99, so DEAR's "PRICE > 100" accepts
  // roughly half of them.
  row.fields["PRICE"] = Num(static_cast<double>(static_cast<int>(random() % 40000) - 10000) / 100.0, 12, 2);
  // Days stop at 28 so every generated date exists in every month.
  row.fields["DAY"] = Date(2000 + static_cast<int>(random() % 20), 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
  row.deleted = random() % 10 == 0;  // kept out of the DEAR tag by its filter
  return row;
}

// What each tag must hold, in walking order.
std::vector<std::pair<std::string, std::uint32_t>> Expected(const CdxIndex& index, int tag, const Model& model) {
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  std::set<std::string> seen;
  for (const auto& [recno, row] : model.rows) {
    auto key = index.KeyFor(tag, row);
    // KeyFor gives no key when the tag's filter rejects the row, so that row is left out of the
    // expected list.
    if (!key) continue;
    // Rows are visited in record order, so a unique tag expects the lowest record number for each
    // key and skips later ones.
    if (index.Tags()[static_cast<std::size_t>(tag)].unique && !seen.insert(*key).second) continue;
    entries.emplace_back(*key, recno);
  }
  // The sort orders by key and then by record number. Reversing it for a descending tag also puts
  // equal keys in descending record order.
  std::sort(entries.begin(), entries.end());
  if (index.Tags()[static_cast<std::size_t>(tag)].descending) std::reverse(entries.begin(), entries.end());
  return entries;
}

void ExpectMatchesModel(const CdxIndex& index, const Model& model) {
  // Checks the tree structure first, so a broken tree is reported before any walk over it.
  index.Verify();
  for (int tag = 0; tag < static_cast<int>(index.Tags().size()); ++tag) {
    SCOPED_TRACE(index.Tags()[static_cast<std::size_t>(tag)].name);
    auto expected = Expected(index, tag, model);
    std::vector<std::pair<std::string, std::uint32_t>> walked;
    for (auto c = index.First(tag); c.Valid(); c.Next()) walked.emplace_back(c.Key(), c.Recno());
    // After removals a unique tag cannot be compared exactly: when the kept record of a key goes,
    // the key disappears even if other rows still have it. The check is therefore weaker. Each
    // walked key must be an expected key and still be its record's current key, and keys must
    // strictly increase, so duplicates fail.
    if (index.Tags()[static_cast<std::size_t>(tag)].unique) {
      // A unique tag keeps the first record of a key; when that record goes,
      // the key goes with it (as xBase engines do) until the tag is rebuilt.
      std::set<std::string> keys;
      for (const auto& entry : expected) keys.insert(entry.first);
      for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_TRUE(keys.count(walked[i].first));
        // model.rows.at throws if the walked record number is no longer in the model.
        ASSERT_EQ(index.KeyFor(tag, model.rows.at(walked[i].second)), walked[i].first);
        if (i > 0) {
          ASSERT_LT(walked[i - 1].first, walked[i].first);
        }
      }
      continue;
    }
    ASSERT_EQ(walked, expected);
    for (const auto& [key, recno] : expected) {
      // An exact seek must land on the first entry of that key. Scanning forward through the equal
      // keys must then reach the expected record, which covers duplicates anywhere in their run.
      auto c = index.SeekFirst(tag, key, false);
      ASSERT_TRUE(c.Valid());
      ASSERT_EQ(c.Key(), key);
      bool found = false;
      for (; c.Valid() && c.Key() == key; c.Next()) found = found || c.Recno() == recno;
      ASSERT_TRUE(found) << recno;
    }
  }
}

// Insert is only accepted inside a batch, so callers wrap Append in BeginUpdate and Commit. Rows a
// tag's filter rejects are not inserted into that tag.
void Append(CdxIndex& index, Model& model, std::uint32_t recno, const MapRecord& row) {
  for (int tag = 0; tag < static_cast<int>(index.Tags().size()); ++tag)
    if (auto key = index.KeyFor(tag, row)) index.Insert(tag, *key, recno);
  model.rows[recno] = row;
}

// The keys to remove are computed from the model's current row before the model forgets it.
// Erasing the model first would make operator[] create an empty row, and the keys would then be
// wrong.
void Erase(CdxIndex& index, Model& model, std::uint32_t recno) {
  for (int tag = 0; tag < static_cast<int>(index.Tags().size()); ++tag)
    if (auto key = index.KeyFor(tag, model.rows[recno])) index.Remove(tag, *key, recno);
  model.rows.erase(recno);
}

class CdxUpdate : public ::testing::Test {
 protected:
  // Clearing the global write gate after every test keeps a failing test from leaving writes
  // refused for the ones that follow.
  void TearDown() override { BinaryFile::SetWriteGate(nullptr); }
  TempDir dir;
  // The path depends on dir, which is declared first, so dir is initialised before path.
  std::string path = dir / "items.cdx";
};

TEST_F(CdxUpdate, CreatedTagsDescribeThemselves) {
  auto index = CdxIndex::Create(path, kTags, kFields);
  ASSERT_EQ(index->Tags().size(), kTags.size());
  auto reopened = CdxIndex::Open(path, false);
  EXPECT_TRUE(reopened->Unusable(kFields).empty());
  struct Case {
    const char* name;
    int keyLength;
    bool character, descending, unique;
    const char* forExpression;
  };
  // PRICE's eight bytes match the length of the encoded numeric keys. The other lengths come from
  // field widths and LEFT's count.
  const Case cases[] = {{"CODE", 6, true, false, false, ""},
                        {"NAMEDOWN", 20, true, true, false, ""},
                        {"PRICE", 8, false, false, false, ""},
                        {"FAMILY", 2, true, false, true, ""},
                        {"DEAR", 14, true, false, false, "PRICE > 100 .AND. !DELETED()"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int number = reopened->TagNumber(c.name);
    ASSERT_GE(number, 0);
    const CdxTagInfo& tag = reopened->Tags()[static_cast<std::size_t>(number)];
    EXPECT_EQ(tag.keyLength, c.keyLength);
    EXPECT_EQ(tag.characterKey, c.character);
    EXPECT_EQ(tag.descending, c.descending);
    EXPECT_EQ(tag.unique, c.unique);
    EXPECT_EQ(tag.forExpression, c.forExpression);
    // A newly created tag holds no entries.
    EXPECT_FALSE(reopened->First(number).Valid());
  }
}

TEST_F(CdxUpdate, ManyAppendsEditsAndRemovalsKeepEveryTagOrdered) {
  auto index = CdxIndex::Create(path, kTags, kFields);
  Model model;
  std::mt19937 random(7);
  std::uint32_t next = 1;
  // Appends in batches of various sizes, enough for several tree levels.
  while (next <= 3000) {
    index->BeginUpdate();
    // Batch sizes run from 1 to 37 (1 + next % 37). For example, next = 1 gives two rows and next
    // = 3 gives four. The loop condition is only checked between batches, so the last batch can
    // take the model somewhat past 3000 rows.
    for (int i = 0; i < 1 + static_cast<int>(next % 37); ++i, ++next) Append(*index, model, next, Row(random));
    index->Commit();
  }
  ExpectMatchesModel(*index, model);
  // With more than 3000 keys, the 20-byte names and the numeric prices need at least three tree
  // levels, so the tests reach interior pages.
  EXPECT_GE(index->Levels(index->TagNumber("NAMEDOWN")), 3);
  EXPECT_GE(index->Levels(index->TagNumber("PRICE")), 3);
  // Edits that move keys anywhere, and removals.
  for (int round = 0; round < 1500; ++round) {
    auto it = model.rows.begin();
    // Picks a random existing record; std::advance over a map steps one node at a time.
    std::advance(it, static_cast<long>(random() % model.rows.size()));
    std::uint32_t recno = it->first;
    index->BeginUpdate();
    Erase(*index, model, recno);
    // Two rounds in three put a new row back under the same record number, which makes them edits
    // that move keys. Every third round is a plain removal.
    if (round % 3 != 0) Append(*index, model, recno, Row(random));
    index->Commit();
  }
  ExpectMatchesModel(*index, model);
  // Another reader sees the same from the file alone.
  auto reopened = CdxIndex::Open(path, true);
  ASSERT_TRUE(reopened->Unusable(kFields).empty());
  ExpectMatchesModel(*reopened, model);
  // Remove everything: empty, consistent tags that take keys again.
  reopened->BeginUpdate();
  while (!model.rows.empty()) Erase(*reopened, model, model.rows.begin()->first);
  reopened->Commit();
  ExpectMatchesModel(*reopened, model);
  // Once every key is gone, each tag's tree falls back to a single level.
  for (int tag = 0; tag < static_cast<int>(kTags.size()); ++tag) EXPECT_EQ(reopened->Levels(tag), 1);
  std::uint64_t emptySize = ReadFileBytes(path).size();
  reopened->BeginUpdate();
  for (std::uint32_t r = 1; r <= 500; ++r) Append(*reopened, model, r, Row(random));
  reopened->Commit();
  ExpectMatchesModel(*reopened, model);
  // Refilling 500 rows must not grow the file, which shows pages freed by the removals are reused.
  EXPECT_EQ(ReadFileBytes(path).size(), emptySize) << "freed pages are used again";
}

TEST_F(CdxUpdate, RebuildFromRecordsMatchesOneByOneInserts) {
  Model model;
  std::mt19937 random(11);
  for (std::uint32_t r = 1; r <= 2500; ++r) model.rows[r] = Row(random);
  auto index = CdxIndex::Create(path, kTags, kFields);
  // Rebuild asks the callback for every record number from 1 to 2500 and rebuilds all tags from
  // the returned rows. The reference into model.rows must stay valid while Rebuild uses it.
  index->Rebuild(2500, [&](std::uint32_t recno) -> const RecordView& { return model.rows.at(recno); });
  ExpectMatchesModel(*index, model);
  // A second rebuild replaces the keys without growing the file much.
  std::uint64_t size = ReadFileBytes(path).size();
  index->Rebuild(2500, [&](std::uint32_t recno) -> const RecordView& { return model.rows.at(recno); });
  ExpectMatchesModel(*index, model);
  // The second rebuild must leave the file the same size, so it reuses the pages of the keys it
  // replaces.
  EXPECT_EQ(ReadFileBytes(path).size(), size);
  // And the rebuilt tree takes further updates.
  index->BeginUpdate();
  for (std::uint32_t r = 2501; r <= 2700; ++r) Append(*index, model, r, Row(random));
  Erase(*index, model, 1);
  index->Commit();
  ExpectMatchesModel(*index, model);
}

TEST_F(CdxUpdate, NumericAndDescendingSeeks) {
  auto index = CdxIndex::Create(path, kTags, kFields);
  Model model;
  // Records are numbered in array order: -5.5 is record 1, 0 record 2, 3 records 3 and 4, 12.25
  // record 5, 100 record 6 and 1e6 record 7.
  const double prices[] = {-5.5, 0, 3, 3, 12.25, 100, 1e6};
  index->BeginUpdate();
  std::uint32_t recno = 1;
  for (double price : prices) {
    MapRecord row;
    row.fields = {{"CODE", Text("C" + std::to_string(recno), 6)}, {"NAME", Text("n" + std::to_string(recno), 20)},
                  {"PRICE", Num(price, 12, 2)}, {"DAY", Date(2020, 1, 1)}};
    Append(*index, model, recno++, row);
  }
  index->Commit();
  int price = index->TagNumber("PRICE");
  struct Case {
    double search;
    bool found;
    double key;
    std::uint32_t recno;
  };
  // Searching 3 finds the first of the duplicates, record 3. -100 lands on the smallest key, -5.5.
  // 4 lands on the next one up, 12.25 (record 5). 2e6 lies past every key. -0.0 encodes like 0 and
  // finds record 2.
  const Case cases[] = {{3, true, 3, 3}, {-100, true, -5.5, 1}, {4, true, 12.25, 5}, {2e6, false, 0, 0}, {-0.0, true, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    // SearchKey turns a value into the tag's key form, here an encoded number, before the seek.
    auto cursor = index->SeekFirst(price, index->SearchKey(price, Num(c.search)), false);
    ASSERT_EQ(cursor.Valid(), c.found);
    if (c.found) {
      EXPECT_EQ(DecodeNumericKey(cursor.Key()), c.key);
      EXPECT_EQ(cursor.Recno(), c.recno);
    }
  }
  // Descending: the first key at or below the search, walking down.
  int names = index->TagNumber("NAMEDOWN");
  // UPPER turns the names into "N1" to "N7" padded with blanks. Only "N4" has the prefix, so the
  // walk ends after record 4.
  auto c = index->SeekFirst(names, "N4", true);
  ASSERT_TRUE(c.Valid());
  EXPECT_EQ(c.Recno(), 4u);
  c.Next();
  EXPECT_FALSE(c.Valid()) << "a prefix walk ends with the prefix";
  // In the descending order N7…N1, the first key at or below "N35" is "N3" followed by blanks,
  // because a blank sorts before '5'. The walk then goes down to "N2" (record 2).
  c = index->SeekFirst(names, "N35", false);
  ASSERT_TRUE(c.Valid());
  EXPECT_EQ(c.Recno(), 3u);
  c.Next();
  ASSERT_TRUE(c.Valid());
  EXPECT_EQ(c.Recno(), 2u);
}

TEST_F(CdxUpdate, CursorSurvivesChangesBehindIt) {
  auto index = CdxIndex::Create(path, kTags, kFields);
  Model model;
  std::mt19937 random(3);
  index->BeginUpdate();
  for (std::uint32_t r = 1; r <= 400; ++r) Append(*index, model, r, Row(random));
  index->Commit();
  int code = index->TagNumber("CODE");
  auto cursor = index->First(code);
  std::vector<std::uint32_t> seen;
  // The loop reads 100 entries and advances past them, leaving the cursor on the 101st.
  for (int i = 0; i < 100; ++i, cursor.Next()) seen.push_back(cursor.Recno());
  // Remove the records seen so far: the walk goes on with the next key.
  index->BeginUpdate();
  // Removing all entries before the cursor leaves its current entry first among the remaining
  // keys. The cursor must then walk exactly the tag's remaining contents.
  for (std::uint32_t r : seen) Erase(*index, model, r);
  index->Commit();
  auto expected = Expected(*index, code, model);
  std::size_t i = 0;
  for (; cursor.Valid(); cursor.Next(), ++i) {
    ASSERT_LT(i, expected.size());
    ASSERT_EQ(cursor.Recno(), expected[i].second);
  }
  EXPECT_EQ(i, expected.size());
}

// --- all or nothing -------------------------------------------------------

TEST_F(CdxUpdate, AWriteFailingAnywhereLeavesTheFileAsItWas) {
  Model model;
  std::mt19937 random(5);
  {
    auto index = CdxIndex::Create(path, kTags, kFields);
    index->BeginUpdate();
    for (std::uint32_t r = 1; r <= 600; ++r) Append(*index, model, r, Row(random));
    index->Commit();
  }
  const std::string before = ReadFileBytes(path);
  std::vector<MapRecord> added;
  for (int i = 0; i < 200; ++i) added.push_back(Row(random));
  // Count the writes of a batch that splits pages in every tag.
  auto batch = [&](CdxIndex& index) {
    // Each run works on a copy of the model, so the model keeps the committed state that a failed
    // batch must leave behind.
    Model scratch = model;
    index.BeginUpdate();
    for (std::uint32_t r = 601; r <= 800; ++r) Append(index, scratch, r, added[r - 601]);
    for (std::uint32_t r = 1; r <= 50; ++r) Erase(index, scratch, r);
    index.Commit();
  };
  int writes = 0;
  {
    auto index = CdxIndex::Open(path, true);
    index->Unusable(kFields);
    // The gate allows every write and only counts them. The comma expression yields true.
    BinaryFile::SetWriteGate([&](const std::string&, std::uint64_t, std::size_t) { return ++writes, true; });
    batch(*index);
    BinaryFile::SetWriteGate(nullptr);
  }
  // More than ten writes keep 1, 2, the middle and the last write distinct failure points.
  ASSERT_GT(writes, 10);
  // The counting run committed, so the old bytes are written back before the failure runs.
  quenlo::testing::WriteFileBytes(path, before);
  for (int failAt : {1, 2, writes / 2, writes}) {
    SCOPED_TRACE(failAt);
    auto index = CdxIndex::Open(path, true);
    index->Unusable(kFields);
    int count = 0;
    // The gate refuses exactly the failAt-th write of this run and allows all the others.
    BinaryFile::SetWriteGate([&](const std::string&, std::uint64_t, std::size_t) { return ++count != failAt; });
    EXPECT_THROW(batch(*index), DbError);
    BinaryFile::SetWriteGate(nullptr);
    // After a failed write the file must match the snapshot byte for byte, wherever the failure
    // hit.
    ASSERT_TRUE(ReadFileBytes(path) == before) << "bytes differ after a failed write";
    // The same open index must go on reading the committed state, so its cached pages are not left
    // holding the failed batch.
    ExpectMatchesModel(*index, model);  // the open index still reads the old state
  }
}

TEST_F(CdxUpdate, RollbackAfterCommitRestoresTheFile) {
  Model model;
  std::mt19937 random(9);
  auto index = CdxIndex::Create(path, kTags, kFields);
  index->BeginUpdate();
  for (std::uint32_t r = 1; r <= 300; ++r) Append(*index, model, r, Row(random));
  index->Commit();
  const std::string before = ReadFileBytes(path);
  Model scratch = model;
  index->BeginUpdate();
  for (std::uint32_t r = 301; r <= 700; ++r) Append(*index, scratch, r, Row(random));
  index->Commit();
  ASSERT_NE(ReadFileBytes(path), before);
  // Rollback after Commit undoes the last committed batch and restores the file bytes from before
  // it.
  index->Rollback();  // the table's own write failed after the index commit
  EXPECT_TRUE(ReadFileBytes(path) == before);
  ExpectMatchesModel(*index, model);
  // An open batch rolled back writes nothing.
  index->BeginUpdate();
  Append(*index, scratch, 900, Row(random));
  index->Rollback();
  EXPECT_TRUE(ReadFileBytes(path) == before);
  ExpectMatchesModel(*index, model);
}

TEST_F(CdxUpdate, RefusedChangesWriteNothing) {
  auto index = CdxIndex::Create(path, kTags, kFields);
  const std::string before = ReadFileBytes(path);
  struct Case {
    const char* what;
    std::function<void(CdxIndex&)> change;
  };
  const Case cases[] = {
      {"insert outside a batch", [](CdxIndex& i) { i.Insert(0, "AAAAAA", 1); }},
      {"key of the wrong length", [](CdxIndex& i) { i.BeginUpdate(); i.Insert(0, "AAA", 1); }},
      {"no such tag", [](CdxIndex& i) { i.BeginUpdate(); i.Insert(99, "AAAAAA", 1); }},
      {"record number 0", [](CdxIndex& i) { i.BeginUpdate(); i.Insert(0, "AAAAAA", 0); }},
      {"a second batch", [](CdxIndex& i) { i.BeginUpdate(); i.BeginUpdate(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.change(*index), DbError);
    // Rollback ends any batch the case opened, so the next case starts with no batch open.
    index->Rollback();
    EXPECT_TRUE(ReadFileBytes(path) == before);
  }
  // A read-only index refuses to start a batch.
  EXPECT_THROW(CdxIndex::Open(path, false)->BeginUpdate(), DbError);
}

TEST_F(CdxUpdate, CreateRefusesUnusableTagsAndKeepsTheOldFile) {
  auto index = CdxIndex::Create(path, kTags, kFields);
  // Closing the index first makes the snapshot reflect a finished file.
  index.reset();
  const std::string before = ReadFileBytes(path);
  struct Case {
    const char* what;
    CdxTagDefinition tag;
  };
  const Case cases[] = {
      {"unknown field", {"BAD", "MISSING", "", false, false}},
      {"syntax error", {"BAD", "UPPER(NAME", "", false, false}},
      {"type mismatch", {"BAD", "CODE+PRICE", "", false, false}},
      {"filter not logical", {"BAD", "CODE", "PRICE", false, false}},
      {"name too long", {"ELEVENCHARS", "CODE", "", false, false}},
      {"repeated name", {"code", "NAME", "", false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto tags = kTags;
    tags.push_back(c.tag);
    // Validation fails before anything is written, so the existing file is untouched.
    EXPECT_THROW(CdxIndex::Create(path, tags, kFields), DbError);
    EXPECT_TRUE(ReadFileBytes(path) == before);
  }
  // Failing midway through writing a new file keeps the old one too.
  BinaryFile::SetWriteGate([](const std::string&, std::uint64_t, std::size_t) { return false; });
  EXPECT_THROW(CdxIndex::Create(path, {kTags[0]}, kFields), DbError);
  BinaryFile::SetWriteGate(nullptr);
  EXPECT_TRUE(ReadFileBytes(path) == before);
}

TEST_F(CdxUpdate, UnusableReportsTagsATableCantFeed) {
  auto index = CdxIndex::Create(path, kTags, kFields);
  // The table lost NAME and DAY changed type.
  std::vector<FieldInfo> fields = {{"CODE", 'C', 6, 0}, {"PRICE", 'N', 12, 2}, {"DAY", 'C', 8, 0}};
  auto problems = index->Unusable(fields);
  std::vector<std::string> names;
  // Each problem has a tag name, its expression and a reason, and the reason must not be empty.
  for (const auto& [name, expression, reason] : problems) {
    names.push_back(name);
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"NAMEDOWN", "DEAR"}));
}

}  // namespace
}  // namespace quenlo::platform::db

namespace quenlo::platform::db {
namespace {

TEST_F(CdxUpdate, TwoWritersOnOneFileSeeEachOthersChanges) {
  Model model;
  std::mt19937 random(13);
  auto first = CdxIndex::Create(path, kTags, kFields);
  // Two writable index objects share one file, each with its own cache.
  auto second = CdxIndex::Open(path, true);
  ASSERT_TRUE(second->Unusable(kFields).empty());
  first->BeginUpdate();
  for (std::uint32_t r = 1; r <= 300; ++r) Append(*first, model, r, Row(random));
  first->Commit();
  // The second index sees the first one's commit without reopening, so its cache must notice the
  // file changed.
  ExpectMatchesModel(*second, model);  // its cache notices the other writer
  const std::string afterFirst = ReadFileBytes(path);
  second->BeginUpdate();
  for (std::uint32_t r = 301; r <= 400; ++r) Append(*second, model, r, Row(random));
  second->Commit();
  ExpectMatchesModel(*first, model);
  // The first writer can no longer undo its batch over the second one's.
  EXPECT_THROW(first->Rollback(), DbError);
  EXPECT_NE(ReadFileBytes(path), afterFirst);
  ExpectMatchesModel(*first, model);
}

}  // namespace
}  // namespace quenlo::platform::db
