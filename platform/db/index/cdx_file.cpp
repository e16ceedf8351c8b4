/*
 * Gives the CDX tree code a page store with batched writes. Reads go through Page, which prefers
 * pages changed in the open batch, then the decoded-page cache, then the file. Changes are allowed
 * only between Begin and Commit or Abort. Within a batch, MutablePage copies a page into dirty_,
 * Allocate reuses a free-list page or grows the file, Free pushes a page onto the batch free list,
 * and WriteRaw queues header bytes. Commit saves the bytes it overwrites, so a failed commit, or a
 * later UndoLastCommit, can write them back.
 */
#include "platform/db/index/cdx_file.h"

#include <algorithm>
#include <cstring>

#include "platform/db/db_error.h"

namespace quenlo::platform::db {
namespace {

constexpr std::uint64_t kFreeHeadOffset = 4;  // in the directory header
constexpr std::size_t kCacheLimit = 8192;     // pages kept between operations

// Both 0 and kCdxNoPage mean the end of a page chain.
bool IsNone(std::uint32_t offset) { return offset == 0 || offset == kCdxNoPage; }

// Little-endian encoding of v, the same order in which LoadFreeListHead and Allocate read links.
std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

}  // namespace

CdxFile::CdxFile(const std::string& path, bool writable)
    : file_(path, writable ? BinaryFile::Mode::ReadWrite : BinaryFile::Mode::ReadOnly) {}

// During a batch, the size includes pages Allocate has appended but not yet written, so
// CheckOffset accepts them.
std::uint64_t CdxFile::Size() const { return inBatch_ ? batchSize_ : file_.Size(); }

void CdxFile::CheckOffset(std::uint64_t offset, std::size_t size, const std::string& where) const {
  // An offset must be page-aligned, must not be the first page, and must end inside the current
  // size.
  if (offset % kCdxPageSize != 0 || offset < kCdxPageSize || offset + size > Size())
    throw DbError(where + ": a posição de página " + std::to_string(offset) + " está fora do arquivo");
}

const CdxPage& CdxFile::Page(std::uint32_t offset, const CdxTreeLayout& layout) const {
  // Inside a batch, a dirty page takes precedence over the cached one, so reads see the batch's
  // own changes. A keyLength mismatch means two trees share one page. Reaching a page freed in
  // this batch raises instead of returning stale content.
  if (inBatch_) {
    auto dirty = dirty_.find(offset);
    if (dirty != dirty_.end()) {
      if (dirty->second.keyLength != layout.keyLength)
        throw DbError(layout.where + ": a página " + std::to_string(offset) + " pertence a duas árvores");
      return dirty->second;
    }
    if (freed_.count(offset)) throw DbError(layout.where + ": uma página é alcançada depois de liberada");
  }
  auto cached = cache_.find(offset);
  if (cached != cache_.end()) {
    if (cached->second.keyLength != layout.keyLength)
      throw DbError(layout.where + ": a página " + std::to_string(offset) + " pertence a duas árvores");
    return cached->second;
  }
  CheckOffset(offset, kCdxPageSize, layout.where);
  unsigned char bytes[kCdxPageSize];
  file_.ReadAt(offset, bytes, kCdxPageSize);
  // A returned reference lives in cache_ or dirty_, so DropCache, Free, Commit or Abort can
  // invalidate it.
  return cache_.emplace(offset, DecodeCdxPage(bytes, layout.keyLength, layout.pad, layout.where))
      .first->second;
}

void CdxFile::ReadRaw(std::uint64_t offset, void* buffer, std::size_t size) const {
  // Checked against the file's real size, not the batch size.
  if (offset + size > file_.Size())
    throw DbError("Índice " + Path() + ": o cabeçalho em " + std::to_string(offset) + " está fora do arquivo");
  file_.ReadAt(offset, buffer, size);
}

void CdxFile::Begin() {
  if (!Writable()) throw DbError("Índice " + Path() + " aberto somente para leitura");
  if (inBatch_) throw DbError("Índice " + Path() + ": já há uma atualização em andamento");
  // Starting a batch discards the previous commit's before-images, so UndoLastCommit reverts only
  // a commit that no Begin has followed.
  ForgetUndo();
  inBatch_ = true;
  batchSize_ = file_.Size();
  // The size is rounded up to a whole page so that pages Allocate appends stay aligned; three
  // pages plus a few bytes becomes four pages.
  if (batchSize_ % kCdxPageSize != 0) batchSize_ += kCdxPageSize - batchSize_ % kCdxPageSize;
  // batchFreeHead_ follows the free list as this batch changes it, while freeHead_ keeps the
  // committed head for Abort and for Commit's comparison.
  batchFreeHead_ = freeHead_;
}

CdxPage& CdxFile::MutablePage(std::uint32_t offset, const CdxTreeLayout& layout) {
  if (!inBatch_) throw DbError("Índice " + Path() + ": alteração fora de uma atualização");
  auto dirty = dirty_.find(offset);
  if (dirty != dirty_.end()) return dirty->second;
  // A copy is taken so that the cached original stays unchanged until Commit, and Abort only has
  // to clear dirty_. The pad is recorded for encoding at Commit.
  CdxPage copy = Page(offset, layout);
  padOfDirty_[offset] = layout.pad;
  return dirty_.emplace(offset, std::move(copy)).first->second;
}

bool CdxFile::LooksFree(std::uint32_t offset) const {
  // A free page is our link (4 bytes) and zeros: anything else on the list
  // may be a live page of a damaged or foreign list, so it isn't reused.
  if (offset % kCdxPageSize != 0 || offset < 2 * kCdxPageSize ||
      offset + std::uint64_t{kCdxPageSize} > file_.Size() || dirty_.count(offset) || cache_.count(offset))
    return false;
  unsigned char bytes[kCdxPageSize];
  file_.ReadAt(offset, bytes, kCdxPageSize);
  return std::all_of(bytes + 4, bytes + kCdxPageSize, [](unsigned char b) { return b == 0; });
}

std::uint32_t CdxFile::Allocate(CdxPage page, const CdxTreeLayout& layout) {
  if (!inBatch_) throw DbError("Índice " + Path() + ": alteração fora de uma atualização");
  std::uint32_t offset = 0;
  // This loop runs at most once and takes the head of the free list. A page freed in this batch
  // carries its link in freedNext_. A page from disk must pass LooksFree and carries its link in
  // its first four bytes.
  while (!IsNone(batchFreeHead_)) {
    std::uint32_t candidate = batchFreeHead_;
    std::uint32_t next = 0;
    auto link = freedNext_.find(candidate);
    if (link != freedNext_.end()) {
      next = link->second;
      freedNext_.erase(link);
      freed_.erase(candidate);
    } else if (LooksFree(candidate)) {
      unsigned char bytes[4];
      file_.ReadAt(candidate, bytes, 4);
      next = bytes[0] | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
             (std::uint32_t{bytes[3]} << 24);
    } else {
      batchFreeHead_ = 0;  // a damaged free list is dropped, not followed
      break;
    }
    batchFreeHead_ = next;
    offset = candidate;
    break;
  }
  if (offset == 0) {
    // Offsets are 32-bit, so an append may not take the file past 0xFFFFFE00 bytes.
    if (batchSize_ + kCdxPageSize > 0xFFFFFE00u) throw DbError("Índice " + Path() + " está cheio (4 GB)");
    offset = static_cast<std::uint32_t>(batchSize_);
    batchSize_ += kCdxPageSize;
  }
  // Any cached decode of a reused page is stale, so it is dropped.
  cache_.erase(offset);
  padOfDirty_[offset] = layout.pad;
  dirty_[offset] = std::move(page);
  // allocated_ marks a page that no committed tree reaches, so Commit writes it first. Freeing it
  // later in the batch removes the mark.
  allocated_.insert(offset);
  return offset;
}

void CdxFile::Free(std::uint32_t offset) {
  if (!inBatch_) throw DbError("Índice " + Path() + ": alteração fora de uma atualização");
  dirty_.erase(offset);
  padOfDirty_.erase(offset);
  cache_.erase(offset);
  allocated_.erase(offset);
  freed_.insert(offset);
  // The page is pushed onto the batch free list, linked to the previous head. Commit writes it as
  // that link followed by zeros, the form LooksFree accepts.
  freedNext_[offset] = batchFreeHead_;
  batchFreeHead_ = offset;
}

void CdxFile::WriteRaw(std::uint64_t offset, std::string bytes) {
  if (!inBatch_) throw DbError("Índice " + Path() + ": alteração fora de uma atualização");
  // Queued bytes are written after all tree pages and before freed pages, in the order they were
  // queued.
  raw_.emplace_back(offset, std::move(bytes));
}

void CdxFile::Commit(UndoJournal* journal) {
  if (!inBatch_) throw DbError("Índice " + Path() + ": nenhuma atualização em andamento");
  // Everything is encoded before the first byte is written, in an order that
  // keeps the file readable at every step: pages no tree reaches yet, then
  // pages changed in place from the leaves up, then the headers that switch
  // to them, and last the pages no tree reaches any more. No header ever
  // points at a page not yet written.
  const auto encode = [&](std::uint32_t offset, const CdxPage& page) {
    std::string bytes(kCdxPageSize, '\0');
    EncodeCdxPage(page, padOfDirty_.at(offset), reinterpret_cast<unsigned char*>(bytes.data()));
    return std::pair<std::uint64_t, std::string>(offset, std::move(bytes));
  };
  std::vector<std::pair<std::uint64_t, std::string>> fresh, leaves, interior, freed;
  for (const auto& [offset, page] : dirty_) {
    // Pages from Allocate go to fresh. The rest are split by their leaf flag so that leaves are
    // written before interior pages.
    auto& group = allocated_.count(offset) ? fresh : page.leaf ? leaves : interior;
    group.push_back(encode(offset, page));
  }
  for (std::uint32_t offset : freed_) {
    std::string bytes(kCdxPageSize, '\0');
    auto link = freedNext_.find(offset);
    bytes.replace(0, 4, Le32(link == freedNext_.end() ? 0 : link->second));
    freed.emplace_back(offset, std::move(bytes));
  }
  const auto byOffset = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::vector<std::pair<std::uint64_t, std::string>> writes;
  for (auto* group : {&fresh, &leaves, &interior}) {
    std::sort(group->begin(), group->end(), byOffset);
    for (auto& write : *group) writes.push_back(std::move(write));
  }
  for (auto& raw : raw_) writes.push_back(std::move(raw));
  // The free-list head word is written only when the batch changed it.
  if (batchFreeHead_ != freeHead_) writes.emplace_back(kFreeHeadOffset, Le32(batchFreeHead_));
  std::sort(freed.begin(), freed.end(), byOffset);
  for (auto& write : freed) writes.push_back(std::move(write));

  // originalSize is the size before any append. Bytes past it have no before-image and are undone
  // by truncating.
  const std::uint64_t originalSize = file_.Size();
  std::vector<std::pair<std::uint64_t, std::string>> undo;
  try {
    for (const auto& [offset, bytes] : writes) {
      // Before-images cover only the part of each write that lies inside the original file, so a
      // write that straddles the end saves only its prefix.
      if (offset >= originalSize) continue;
      std::string before(std::min<std::uint64_t>(bytes.size(), originalSize - offset), '\0');
      file_.ReadAt(offset, before.data(), before.size());
      undo.emplace_back(offset, std::move(before));
    }
    if (journal != nullptr) {
      // With a journal, the write list goes to UndoJournal::WriteAll; without one, it is written
      // straight to the file in list order.
      journal->WriteAll(file_, writes);
    } else {
      for (const auto& [offset, bytes] : writes) file_.WriteAt(offset, bytes.data(), bytes.size());
    }
  } catch (const DbError& error) {
    std::string restoreProblem;
    // Before-images are restored in reverse order, so where writes overlap, the earliest saved
    // bytes land last. A restore error does not stop the loop, and the last such error is
    // reported.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      try {
        file_.WriteAt(it->first, it->second.data(), it->second.size());
      } catch (const DbError& again) {
        restoreProblem = again.what();
      }
    }
    try {
      if (file_.Size() > originalSize) file_.Truncate(originalSize);
    } catch (const DbError& again) {
      restoreProblem = again.what();
    }
    // The batch and the decoded pages are both dropped, since the file may match neither.
    Abort();
    DropCache();
    throw DbError(std::string(error.what()) +
                  (restoreProblem.empty() ? "" : "; o índice não pôde ser restaurado: " + restoreProblem));
  }
  // Written pages move into the cache, so the next read needs no decode.
  for (auto& [offset, page] : dirty_) cache_[offset] = std::move(page);
  for (std::uint32_t offset : freed_) cache_.erase(offset);
  freeHead_ = batchFreeHead_;
  // The before-images and the original size are kept for UndoLastCommit.
  undo_ = std::move(undo);
  undoSize_ = originalSize;
  undoSizeValid_ = true;
  dirty_.clear();
  padOfDirty_.clear();
  freed_.clear();
  freedNext_.clear();
  allocated_.clear();
  raw_.clear();
  inBatch_ = false;
  // generation_ increases on each Commit, Abort and DropCache, each of which can replace or drop
  // pages that Page has returned.
  ++generation_;
}

void CdxFile::Abort() {
  dirty_.clear();
  padOfDirty_.clear();
  freed_.clear();
  freedNext_.clear();
  allocated_.clear();
  raw_.clear();
  inBatch_ = false;
  // The file is left untouched; only the batch state is reset, and the free head returns to the
  // committed value.
  batchFreeHead_ = freeHead_;
  ++generation_;
}

void CdxFile::UndoLastCommit() {
  // Before-images exist only after a Commit with no Begin since.
  if (!undoSizeValid_) throw DbError("Índice " + Path() + ": nenhuma atualização gravada para desfazer");
  // Restored in reverse, as in Commit's failure path, and then the pages that commit appended are
  // cut off.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
    file_.WriteAt(it->first, it->second.data(), it->second.size());
  if (file_.Size() > undoSize_) file_.Truncate(undoSize_);
  ForgetUndo();
  // The cache and the free head both reflected the undone commit, so the cache is dropped and the
  // head is reloaded from disk.
  DropCache();
  LoadFreeListHead();
}

void CdxFile::ForgetUndo() {
  undo_.clear();
  undoSizeValid_ = false;
}

namespace {
constexpr std::uint64_t kUpdateLockOffset = 0x7FFFFFFE;  // past any real page
}

// The update lock is this single byte, and UnlockForUpdate releases the same byte.
void CdxFile::LockForUpdate() { file_.LockRange(kUpdateLockOffset, 1); }

void CdxFile::UnlockForUpdate() { file_.UnlockRange(kUpdateLockOffset, 1); }

void CdxFile::DropCache() {
  cache_.clear();
  ++generation_;
}

void CdxFile::TrimCache() {
  // The cache is never trimmed piece by piece; once it holds more than kCacheLimit pages it is
  // dropped whole.
  if (cache_.size() > kCacheLimit) DropCache();
}

void CdxFile::LoadFreeListHead() {
  unsigned char bytes[4];
  ReadRaw(kFreeHeadOffset, bytes, 4);
  freeHead_ = bytes[0] | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
              (std::uint32_t{bytes[3]} << 24);
  // Outside a batch, the batch head follows the loaded head. Inside one, it keeps the batch's own
  // changes.
  if (!inBatch_) batchFreeHead_ = freeHead_;
}

}  // namespace quenlo::platform::db
