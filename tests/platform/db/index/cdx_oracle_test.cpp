// An index we wrote, read by an independent reader (Perl XBase::Index):
// every tag must walk in the same order with the same record numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/db/index/cdx_index.h"
#include "platform/db/index/cdx_key.h"
#include "tests/platform/db/index/test_record.h"

namespace quenlo::platform::db {
namespace {

using namespace testing;

// Runs Perl with a program that only loads the module and discards all output, so an exit status
// of 0 means the independent reader is available and any other status skips the test.
bool PerlReaderInstalled() { return std::system("perl -MXBase::Index -e1 >/dev/null 2>&1") == 0; }

// "key|recno" lines as the Perl reader walks the tag.
std::vector<std::string> PerlWalk(const std::string& path, const std::string& tag, char type) {
  // The one-liner opens the tag by name with the key type letter, walks it from the start and
  // prints one "key|recno" line per entry after stripping trailing blanks. That stripping is why
  // our character keys go through RightTrim before the comparison. stderr is merged in, so a die
  // message becomes an extra line and fails the comparison instead of vanishing. Only the path is
  // single-quoted; the tag name and type letter go in bare.
  std::string command = "perl -MXBase::Index -e '$i = new XBase::Index($ARGV[0], tag => $ARGV[1], type => $ARGV[2]) "
                        "or die XBase::Index->errstr; $i->prepare_select; "
                        "while (my ($k, $r) = $i->fetch) { $k =~ s/ +$//; print \"$k|$r\\n\" }' '" +
                        path + "' " + tag + " " + std::string(1, type) + " 2>&1";
  std::vector<std::string> lines;
  // If the pipe cannot be opened the result is empty, which can never equal the 2200 lines the
  // test expects.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return lines;
  char buffer[512];
  // fgets stops at 511 bytes, so a longer line would arrive as two entries. The keys here are at
  // most 24 characters long.
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  ::pclose(pipe);
  return lines;
}

// Mirrors the Perl side's s/ +$//, removing only spaces and only at the end.
std::string RightTrim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(CdxOracle, PerlReaderWalksOurTagsInOurOrder) {
  if (!PerlReaderInstalled()) GTEST_SKIP() << "Perl XBase::Index (libdbd-xbase-perl) is not installed";
  quenlo::testing::TempDir dir;
  std::string path = dir / "people.cdx";
  std::vector<FieldInfo> fields = {{"NAME", 'C', 24, 0}, {"CITY", 'C', 12, 0}, {"AGE", 'N', 3, 0}};
  // Three tags cover an upper-cased character key, a compound key with an alias prefix and STR,
  // and a plain numeric key.
  auto index = CdxIndex::Create(path,
                                {{"NAME", "UPPER(NAME)", "", false, false},
                                 {"CITYAGE", "PEOPLE->CITY+STR(AGE,3)", "", false, false},
                                 {"AGE", "AGE", "", false, false}},
                                fields);
  // A fixed seed gives the same 2500 rows on every run, so failures reproduce.
  std::mt19937 random(1);
  static const char* const kCities[] = {"Recife", "Natal", "Belem", "Curitiba", "Manaus"};
  index->BeginUpdate();
  for (std::uint32_t r = 1; r <= 2500; ++r) {
    MapRecord row;
    row.fields["NAME"] = Text("person " + std::to_string(random() % 100000), 24);
    row.fields["CITY"] = Text(kCities[random() % 5], 12);
    row.fields["AGE"] = Num(static_cast<double>(random() % 100), 3);
    // None of the tags has a filter, so KeyFor always yields a key here and the dereference holds.
    for (int tag = 0; tag < 3; ++tag) index->Insert(tag, *index->KeyFor(tag, row), r);
  }
  // Some removals so that the tree has seen both kinds of change.
  for (int tag = 0; tag < 3; ++tag)
    for (int n = 0; n < 300; ++n) {
      // Taking the first entry 300 times per tag removes 300 of 2500 entries, leaving the 2200
      // asserted below.
      auto c = index->First(tag);
      if (c.Valid()) index->Remove(tag, c.Key(), c.Recno());
    }
  index->Commit();

  for (int tag = 0; tag < 3; ++tag) {
    const CdxTagInfo& info = index->Tags()[static_cast<std::size_t>(tag)];
    SCOPED_TRACE(info.name);
    std::vector<std::string> ours;
    for (auto c = index->First(tag); c.Valid(); c.Next()) {
      // Numeric keys are decoded and printed as whole numbers (age 42 becomes "42"), which is the
      // form the comparison expects from the Perl reader.
      std::string key = info.characterKey ? RightTrim(c.Key()) : std::to_string(static_cast<int>(DecodeNumericKey(c.Key())));
      ours.push_back(key + "|" + std::to_string(c.Recno()));
    }
    ASSERT_EQ(ours.size(), 2200u);
    // The type letter tells the reader how to decode the stored keys, 'C' as text and 'N' as
    // numbers.
    EXPECT_EQ(PerlWalk(path, info.name, info.characterKey ? 'C' : 'N'), ours);
  }
}

}  // namespace
}  // namespace quenlo::platform::db
