#pragma once
// Remembers the bytes a write is about to replace, so a change spread over a
// table, its memo file and its header can be taken back byte for byte when a
// later step fails.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/binary_file.h"

namespace quenlo::platform::db {

class UndoJournal {
 public:
  // Saves what lies at [offset, offset+size) (and the file's size the first
  // time the file is seen), then writes.
  void Write(BinaryFile& file, std::uint64_t offset, std::string_view data);
  // Puts every saved byte back, newest first, and cuts grown files back to
  // their first seen size. Best effort: never throws.
  void Rollback() noexcept;
  void Clear();
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    BinaryFile* file;
    std::uint64_t offset;
    std::string oldBytes;
  };
  std::vector<Entry> entries_;
  std::map<BinaryFile*, std::uint64_t> originalSizes_;
};

}  // namespace quenlo::platform::db
