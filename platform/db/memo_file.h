#pragma once
// The FPT memo file beside a table: numbered blocks holding texts and binary
// data. Every pointer read from a table is checked against the file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/binary_file.h"
#include "platform/db/undo_journal.h"

namespace quenlo::platform::db {

class MemoFile {
 public:
  static constexpr std::uint32_t kTextType = 1;
  static constexpr std::uint32_t kBinaryType = 0;

  static std::unique_ptr<MemoFile> Open(const std::string& path, bool writable);
  static std::unique_ptr<MemoFile> Create(const std::string& path, std::uint32_t blockSize = 64);

  struct Memo {
    std::uint32_t type = kTextType;
    std::string data;
  };

  const std::string& Path() const { return file_.Path(); }
  std::uint32_t BlockSize() const { return blockSize_; }
  // Raises DbError when the block lies outside the file or its length runs
  // past the end.
  Memo Read(std::uint32_t block) const;
  // Stores a memo and returns its first block; `oldBlock` (0: none) is
  // reused when the new memo fits in the blocks it had. Every write goes
  // through the journal.
  std::uint32_t Write(std::uint32_t oldBlock, std::uint32_t type, std::string_view data,
                      UndoJournal& journal);

 private:
  MemoFile(const std::string& path, BinaryFile::Mode mode);
  std::uint32_t NextFreeBlock() const;
  std::uint32_t BlocksFor(std::uint64_t bytes) const {
    return static_cast<std::uint32_t>((bytes + blockSize_ - 1) / blockSize_);
  }

  mutable BinaryFile file_;
  std::uint32_t blockSize_ = 64;
};

}  // namespace quenlo::platform::db
