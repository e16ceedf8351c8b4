// fuzz-link: platform
// Arbitrary bytes opened as a compound index: every tag is walked both ways
// and searched. Anything but DbError (a crash, a hang, a read past a buffer)
// is a fault.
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
  } catch (const DbError&) {
  }
  std::remove(path.c_str());
  return 0;
}
