#pragma once
// The pages of an index file: a cache of decoded tree pages, page allocation
// with a free list, and the update batch. Changes stay in memory until
// Commit, which writes them with an undo copy of every byte it overwrites, so
// a failed write (or a later Undo) puts the file back as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/binary_file.h"
#include "platform/db/index/cdx_page.h"
#include "platform/db/undo_journal.h"

namespace quenlo::platform::db {

// How the pages of one tree decode: key length, pad byte and a name for errors.
struct CdxTreeLayout {
  int keyLength = 0;
  char pad = ' ';
  std::string where;  // "index <file>, tag <name>"
};

class CdxFile {
 public:
  CdxFile(const std::string& path, bool writable);

  const std::string& Path() const { return file_.Path(); }
  bool Writable() const { return file_.Writable(); }
  // File size, counting pages allocated by the open batch.
  std::uint64_t Size() const;

  // A tree page, checked to lie inside the file. The reference is valid until
  // the next call that changes the cache (TrimCache, DropCache, Commit).
  const CdxPage& Page(std::uint32_t offset, const CdxTreeLayout& layout) const;
  void ReadRaw(std::uint64_t offset, void* buffer, std::size_t size) const;

  // Batch. Between Begin and Commit/Abort, nothing reaches the file.
  void Begin();
  bool InBatch() const { return inBatch_; }
  CdxPage& MutablePage(std::uint32_t offset, const CdxTreeLayout& layout);
  // A fresh page (from the free list or the end of the file) holding `page`.
  std::uint32_t Allocate(CdxPage page, const CdxTreeLayout& layout);
  void Free(std::uint32_t offset);
  void WriteRaw(std::uint64_t offset, std::string bytes);
  // Writes the batch (through `journal` when given, so a killed process can
  // be undone); on a failed write restores what was written and raises.
  void Commit(UndoJournal* journal = nullptr);
  void Abort();
  // After a successful Commit: puts back every byte that Commit changed.
  void UndoLastCommit();
  bool CanUndo() const { return !undo_.empty() || undoSizeValid_; }
  void ForgetUndo();

  // Serialises writers of other processes from Begin to Commit/Abort.
  void LockForUpdate();
  void UnlockForUpdate();

  void DropCache();
  // Keeps the cache bounded between operations.
  void TrimCache();
  // Changes whenever pages may differ from what a cursor saw.
  std::uint64_t Generation() const { return generation_; }

  std::uint32_t FreeListHead() const { return freeHead_; }
  void LoadFreeListHead();

 private:
  bool LooksFree(std::uint32_t offset) const;
  void CheckOffset(std::uint64_t offset, std::size_t size, const std::string& where) const;

  BinaryFile file_;
  mutable std::unordered_map<std::uint32_t, CdxPage> cache_;
  std::unordered_map<std::uint32_t, CdxPage> dirty_;
  std::unordered_set<std::uint32_t> freed_;
  std::unordered_set<std::uint32_t> allocated_;  // pages no tree reached before the batch
  std::unordered_map<std::uint32_t, std::uint32_t> freedNext_;  // free list links made in the batch
  std::vector<std::pair<std::uint64_t, std::string>> raw_;
  std::unordered_map<std::uint32_t, char> padOfDirty_;
  bool inBatch_ = false;
  std::uint64_t batchSize_ = 0;
  std::uint32_t freeHead_ = 0;
  std::uint32_t batchFreeHead_ = 0;
  std::vector<std::pair<std::uint64_t, std::string>> undo_;
  std::uint64_t undoSize_ = 0;
  bool undoSizeValid_ = false;
  std::uint64_t generation_ = 1;
};

}  // namespace quenlo::platform::db
