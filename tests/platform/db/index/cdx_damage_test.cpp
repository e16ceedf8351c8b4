// Damaged index files: each corruption of the sample's bytes must end in
// DbError naming the file, never in a crash, a hang or a read past a page.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/db_error.h"
#include "platform/db/index/cdx_index.h"
#include "tests/platform/db/index/test_record.h"

namespace quenlo::platform::db {
namespace {

using quenlo::testing::ReadFileBytes;
using quenlo::testing::TempDir;
using quenlo::testing::WriteFileBytes;

// The sample's layout: directory header 0, directory root 0x400, tag header
// 0x600, tag root (interior) 0xE00, first leaves from 0x1000.
constexpr std::size_t kDirectoryRoot = 0x400;
// These offsets hold only for the sample's exact bytes, which the size assertion in the test pins.
constexpr std::size_t kTagHeader = 0x600;
constexpr std::size_t kTagRoot = 0xE00;
constexpr std::size_t kLeaf = 0x1000;

// Writes the low `size` bytes of `value` in little-endian order, overwriting what is there.
void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}
// Writes all four bytes in big-endian order, as the test uses it for child offsets inside interior
// pages.
void PutBe(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// Opens the file and walks, seeks and verifies every tag.
void ReadEverything(const std::string& path) {
  // The empty loops only step the cursors, so that reaching every page is enough to meet any
  // damage. The seek walks a second path through the interior pages, and Verify checks the tag as
  // a whole.
  auto index = CdxIndex::Open(path, false);
  for (int tag = 0; tag < static_cast<int>(index->Tags().size()); ++tag) {
    for (auto c = index->First(tag); c.Valid(); c.Next()) {
    }
    for (auto c = index->SeekFirst(tag, "05", true); c.Valid(); c.Next()) {
    }
    index->Verify();
  }
}

TEST(CdxDamage, EveryCorruptionRaisesDbError) {
  const std::string sample = ReadFileBytes(quenlo::testing::SharedDir() + "/data/dbf-samples/cotacao.cdx");
  // This fixes the sample's size, so the page offsets above still point where the cases expect.
  ASSERT_EQ(sample.size(), 13312u);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // Several cases point a page at itself, at its parent or at an interior page, so a walk that
  // followed them would not end or would read the wrong kind of page. Each must still stop with
  // DbError.
  const Case cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }},
      {"truncated inside the header", [](std::string& b) { b.resize(700); }},
      {"truncated inside the tree", [](std::string& b) { b.resize(kLeaf + 100); }},
      {"directory root past the end", [](std::string& b) { PutLe(b, 0, 0x100000, 4); }},
      {"directory root not on a page", [](std::string& b) { PutLe(b, 0, 0x401, 4); }},
      {"directory key length zero", [](std::string& b) { PutLe(b, 12, 0, 2); }},
      {"tag header past the end", [](std::string& b) { PutLe(b, kDirectoryRoot + 24, 0xFF00, 2); }},
      {"tag header on the directory header", [](std::string& b) { PutLe(b, kDirectoryRoot + 24, 0, 2); }},
      {"tag key length too big", [](std::string& b) { PutLe(b, kTagHeader + 12, 600, 2); }},
      {"key expression outside the header", [](std::string& b) { PutLe(b, kTagHeader + 510, 600, 2); }},
      {"tag root past the end", [](std::string& b) { PutLe(b, kTagHeader, 0x7FFFFE00, 4); }},
      {"interior key count too big", [](std::string& b) { PutLe(b, kTagRoot + 2, 200, 2); }},
      {"interior page without keys", [](std::string& b) { PutLe(b, kTagRoot + 2, 0, 2); }},
      {"child offset past the end", [](std::string& b) { PutBe(b, kTagRoot + 12 + 14, 0x00FFFE00); }},
      {"child pointing at its parent", [](std::string& b) { PutBe(b, kTagRoot + 12 + 14, kTagRoot); }},
      {"leaf key count too big", [](std::string& b) { PutLe(b, kLeaf + 2, 0xFFFF, 2); }},
      {"leaf keys overlapping entries", [](std::string& b) { PutLe(b, kLeaf + 2, 160, 2); }},
      {"record bits out of range", [](std::string& b) { b[kLeaf + 20] = 40; }},
      {"entry bytes out of range", [](std::string& b) { b[kLeaf + 23] = 0; }},
      {"unknown page attributes", [](std::string& b) { PutLe(b, kLeaf, 9, 2); }},
      {"right sibling pointing at itself", [](std::string& b) { PutLe(b, kLeaf + 8, kLeaf, 4); }},
      {"right sibling pointing at an interior page", [](std::string& b) { PutLe(b, kLeaf + 8, kTagRoot, 4); }},
      {"left sibling pointing at itself", [](std::string& b) { PutLe(b, kLeaf + 4, kLeaf, 4); }},
  };
  // One directory serves all cases, and damaged.cdx is overwritten each time with a fresh copy of
  // the sample.
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sample;
    c.damage(bytes);
    std::string path = dir / "damaged.cdx";
    WriteFileBytes(path, bytes);
    try {
      ReadEverything(path);
      ADD_FAILURE() << "no error";
    } catch (const DbError& error) {
      // The error text must name the damaged file.
      EXPECT_NE(std::string(error.what()).find("damaged.cdx"), std::string::npos) << error.what();
    }
  }
  // The undamaged copy reads cleanly.
  WriteFileBytes(dir / "sound.cdx", sample);
  // The same sample written unchanged must read without error, so the failures above come from the
  // damage alone.
  EXPECT_NO_THROW(ReadEverything(dir / "sound.cdx"));
}

}  // namespace
}  // namespace quenlo::platform::db
