// fuzz-link: platform
// Opens arbitrary bytes as a table (the first part) and its memo file (the
// rest) and reads every field of every record: a damaged file may only ever
// give a DbError.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/db/db_error.h"
#include "platform/db/dbf_file.h"

namespace {

const std::string& WorkDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/dbf_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return dir;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlo::platform::db;
  // The first two bytes say where the table ends and the memo begins.
  if (size < 2) return 0;
  const std::size_t split = std::min<std::size_t>(size - 2, (data[0] | (data[1] << 8)));
  const std::string table = WorkDir() + "/FUZZ.DBF";
  const std::string memo = WorkDir() + "/FUZZ.FPT";
  Write(table, data + 2, split);
  Write(memo, data + 2 + split, size - 2 - split);
  try {
    DbfFile::Options options;
    options.openIndexes = false;
    auto file = DbfFile::Open(table, options);
    DbfRecord record = file->NewRecordBuffer();
    const std::uint32_t count = std::min<std::uint32_t>(file->RecordCount(), 10000);
    for (std::uint32_t r = 1; r <= count; ++r) {
      file->ReadRecord(r, record);
      for (const auto& field : file->Structure().fields) {
        try {
          (void)file->Value(record, field).AsString();
        } catch (const DbError&) {
        }
      }
    }
  } catch (const DbError&) {
  }
  return 0;
}
