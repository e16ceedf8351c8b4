#pragma once
// Remembers the bytes a write is about to replace, so a change spread over a
// table, its memo file and its index files can be taken back byte for byte:
// in this process when a later step fails (Rollback), and after the process
// dies mid-write, from the journal file beside the table (journal_recovery.h).
//
// With a journal path, every write is first appended to that file (which
// file, where, the bytes it replaces and the bytes it puts), and only then
// made; Finish removes the file once the whole change is on disk. A journal
// file that is still there when the table is next opened is the proof of a
// write that never finished. Without a path the journal lives in memory only.
//
// Not a defence against power loss: nothing is flushed to the disk.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/binary_file.h"

namespace quenlo::platform::db {

// Where the journal of the table at `tablePath` lives.
std::string JournalPathFor(const std::string& tablePath);
// Whether that exact file is there (journals are never looked up by case).
bool JournalExists(const std::string& journalPath);

class UndoJournal {
 public:
  UndoJournal() = default;
  // The journal file is created at the first write; raises DbError then when
  // it can't be (nothing of the data files is written before it exists).
  explicit UndoJournal(std::string journalPath);
  ~UndoJournal();
  UndoJournal(const UndoJournal&) = delete;
  UndoJournal& operator=(const UndoJournal&) = delete;

  // Saves what lies at [offset, offset+size) (and the file's size the first
  // time the file is seen), then writes.
  void Write(BinaryFile& file, std::uint64_t offset, std::string_view data);
  // The same for several writes to one file, journalled together and made
  // in the order given.
  void WriteAll(BinaryFile& file, const std::vector<std::pair<std::uint64_t, std::string>>& writes);
  // Puts every saved byte back, newest first, and cuts grown files back to
  // their first seen size; then removes the journal file. Best effort: never
  // throws.
  void Rollback() noexcept;
  // The change is complete: removes the journal file. When it can't be
  // removed (nor voided), the change is rolled back and DbError raised, as
  // the next open would otherwise take back a change reported as done.
  void Finish();
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    BinaryFile* file;
    std::uint64_t offset;
    std::string oldBytes;
  };
  std::string Record(BinaryFile& file, std::uint64_t offset, std::string_view data);
  void Append(const std::string& records);
  void RemoveFile() noexcept;
  void Clear();

  std::string journalPath_;
  std::unique_ptr<BinaryFile> journal_;
  std::uint64_t journalSize_ = 0;
  std::vector<Entry> entries_;
  std::map<BinaryFile*, std::uint64_t> originalSizes_;
  std::map<BinaryFile*, std::uint32_t> fileIds_;
};

}  // namespace quenlo::platform::db
