// fuzz-link: platform
// Arbitrary bytes opened as a compound index: every tag is walked, searched
// and verified, then changed (a key in, the first key out). Anything but
// DbError (a crash, a hang, a read past a buffer) is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/db/db_error.h"
#include "platform/db/index/cdx_index.h"

namespace {

std::string ScratchPath() {
  return "/tmp/quenlo_cdx_fuzz_" + std::to_string(::getpid()) + ".cdx";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlo::platform::db;
  static const std::string path = ScratchPath();
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return 0;
  }
  try {
    auto index = CdxIndex::Open(path, false);
    for (int tag = 0; tag < static_cast<int>(index->Tags().size()); ++tag) {
      try {
        int walked = 0;
        for (auto c = index->First(tag); c.Valid() && walked < 1000000; c.Next()) ++walked;
        auto c = index->SeekFirst(tag, "A", true);
        if (c.Valid()) c.Next();
        c = index->SeekFirst(tag, std::string(8, '\x80'), false);
        if (c.Valid()) c.Next();
        index->Verify();
      } catch (const DbError&) {
      }
    }
    auto writable = CdxIndex::Open(path, true);
    for (int tag = 0; tag < static_cast<int>(writable->Tags().size()); ++tag) {
      try {
        const auto& info = writable->Tags()[static_cast<std::size_t>(tag)];
        writable->BeginUpdate();
        auto first = writable->First(tag);
        for (std::uint32_t r = 1; r <= 40; ++r)
          writable->Insert(tag, std::string(static_cast<std::size_t>(info.keyLength), static_cast<char>('A' + r % 7)), r);
        if (first.Valid()) writable->Remove(tag, first.Key(), first.Recno());
        writable->Commit();
        for (auto c = writable->First(tag); c.Valid(); c.Next()) {
        }
        writable->Rollback();
      } catch (const DbError&) {
        try {
          writable->Rollback();
        } catch (const DbError&) {
        }
      }
    }
  } catch (const DbError&) {
  }
  std::remove(path.c_str());
  return 0;
}
