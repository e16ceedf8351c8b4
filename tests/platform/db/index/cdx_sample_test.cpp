// The real sample index written by another engine: its tag, its order and
// seeks, checked against the rows of its table.
#include <gtest/gtest.h>

#include "platform/db/db_error.h"
#include "platform/db/index/cdx_index.h"
#include "tests/platform/db/index/test_record.h"

namespace quenlo::platform::db {
namespace {

using namespace testing;

// Sample files live under the shared test data directory, not the temporary one.
std::string SamplePath(const std::string& name) { return quenlo::testing::SharedDir() + "/data/dbf-samples/" + name; }

TEST(CdxSample, ReadsTheTagDirectory) {
  // The false argument opens the index read-only; the tests only read it.
  auto index = CdxIndex::Open(SamplePath("cotacao.cdx"), false);
  ASSERT_EQ(index->Tags().size(), 1u);
  const CdxTagInfo& tag = index->Tags()[0];
  EXPECT_EQ(tag.name, "COTACAO1");
  EXPECT_EQ(tag.keyExpression, "COTACAO->CDINDX+DTOS(COTACAO->DTCOTA)");
  EXPECT_EQ(tag.forExpression, "");
  // Ten bytes are two characters of CDINDX followed by the eight digits of DTOS, as the walked
  // keys below show ("01" + "19930131").
  EXPECT_EQ(tag.keyLength, 10);
  EXPECT_FALSE(tag.descending);
  EXPECT_FALSE(tag.unique);
  // Tag lookup ignores case, and an unknown name yields -1 instead of throwing.
  EXPECT_EQ(index->TagNumber("cotacao1"), 0);
  EXPECT_EQ(index->TagNumber("OTHER"), -1);
}

TEST(CdxSample, WalksInKeyOrderAndHoldsEveryRecordsKey) {
  SampleTable table = ReadSampleTable(SamplePath("cotacao.dbf"));
  ASSERT_EQ(table.records.size(), 2080u);
  auto index = CdxIndex::Open(SamplePath("cotacao.cdx"), false);
  // An empty Unusable list means the table's fields can feed the tag. Verify must finish without
  // throwing for the test to pass.
  EXPECT_TRUE(index->Unusable(table.fields).empty());
  index->Verify();

  // Keys are computed from each row with 1-based record numbers. Sorting the pairs means equal
  // keys must be walked in ascending record order.
  std::vector<std::pair<std::string, std::uint32_t>> expected;
  for (std::uint32_t r = 1; r <= table.records.size(); ++r)
    expected.emplace_back(*index->KeyFor(0, table.records[r - 1]), r);
  std::sort(expected.begin(), expected.end());

  std::vector<std::pair<std::string, std::uint32_t>> walked;
  for (auto c = index->First(0); c.Valid(); c.Next()) walked.emplace_back(c.Key(), c.Recno());
  EXPECT_EQ(walked, expected);
  ASSERT_GE(walked.size(), 4u);
  // Records 1, 2 and 4 hold the first month-end dates of 1993 for index code "01", so the walk
  // begins in date order.
  EXPECT_EQ(walked[0], std::make_pair(std::string("0119930131"), 1u));
  EXPECT_EQ(walked[1], std::make_pair(std::string("0119930228"), 2u));
  EXPECT_EQ(walked[3], std::make_pair(std::string("0119930430"), 4u));
}

TEST(CdxSample, SeeksExactPrefixAndNear) {
  auto index = CdxIndex::Open(SamplePath("cotacao.cdx"), false);
  struct Case {
    std::string search;
    bool prefix;
    bool found;
    std::string key;
  };
  // "0119930301" has no equal key, so the seek lands on the next one, "0119930331". "~" sorts
  // after every digit in ASCII, so nothing is found. "9A" matches no prefix.
  const Case cases[] = {
      {"0119930228", false, true, "0119930228"},
      {"01199302", true, true, "0119930228"},
      {"0119930301", false, true, "0119930331"},  // the next key when there is no equal one
      {"99", true, true, ""},                   // some key of the last index code
      {"9A", true, false, ""},
      {"~", false, false, ""},                  // past every key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    auto cursor = index->SeekFirst(0, c.search, c.prefix);
    ASSERT_EQ(cursor.Valid(), c.found);
    // An empty expected key means the exact key is not checked, only whether the seek found
    // anything.
    if (!c.key.empty()) {
      EXPECT_EQ(cursor.Key(), c.key);
    }
    // Any found prefix seek must begin with the searched text, which is the only check made for
    // the "99" case.
    if (c.found && c.prefix) {
      EXPECT_EQ(cursor.Key().substr(0, c.search.size()), c.search);
    }
  }
  // A prefix walk stays inside the prefix.
  int count = 0;
  // A prefix cursor becomes invalid once the keys leave the prefix. The twelve entries are the
  // month ends of 1993 for code "01".
  for (auto c = index->SeekFirst(0, "011993", true); c.Valid(); c.Next()) {
    EXPECT_EQ(c.Key().substr(0, 6), "011993");
    ++count;
  }
  EXPECT_EQ(count, 12);
  // An exact seek returns the same record as the second walked entry.
  EXPECT_EQ(index->SeekFirst(0, "0119930228", false).Recno(), 2u);
}

}  // namespace
}  // namespace quenlo::platform::db
