/*
 * Takes back a change byte for byte: every write first saves the bytes it will overwrite, in
 * memory (entries_) and, when a path is set, as framed records in the journal file, and only then
 * touches the data file. Record builds the records and the in-memory entry; Append creates the
 * journal file with its signature on first use and adds the records; Write and WriteAll combine
 * the two before writing. Rollback restores saved bytes and original sizes, and Finish deletes the
 * journal file. Both end in Clear, so one object can serve the next change.
 */
#include "platform/db/undo_journal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/db/db_error.h"
#include "platform/db/journal_format.h"
#include "platform/path/path.h"

namespace quenlo::platform::db {

std::string JournalPathFor(const std::string& tablePath) { return tablePath + "-journal"; }

bool JournalExists(const std::string& journalPath) {
  struct stat st{};
  return ::stat(journalPath.c_str(), &st) == 0;
}

UndoJournal::UndoJournal(std::string journalPath) : journalPath_(std::move(journalPath)) {}

// A journal file neither finished nor rolled back stays on disk: the next
// open takes its change back.
UndoJournal::~UndoJournal() = default;

std::string UndoJournal::Record(BinaryFile& file, std::uint64_t offset, std::string_view data) {
  const std::uint64_t size = file.Size();
  std::string records;
  // The first sighting of a file keeps its size for Rollback's truncation and, with a journal
  // file, gives it the next id and one file record that later write records refer to by id;
  // emplace returns false for a repeat.
  if (originalSizes_.emplace(&file, size).second && !journalPath_.empty()) {
    const auto id = static_cast<std::uint32_t>(fileIds_.size());
    fileIds_.emplace(&file, id);
    std::string path = file.Path();
    if (ExtractFileDir(path) == ExtractFileDir(journalPath_)) path = ExtractFileName(path);
    std::string body(1, journal::kFileRecord);
    journal::PutLe(body, id, 4);
    journal::PutLe(body, size, 8);
    body += path;
    records += journal::Frame(body);
  }
  Entry entry{&file, offset, {}};
  // Only existing bytes can be saved. A write at or past the end saves none, and one that runs
  // past the end saves only the part inside: size 100, offset 90, 20 bytes saves 10. Rollback's
  // truncation removes the rest.
  if (offset < size) {
    entry.oldBytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), size - offset)));
    file.ReadAt(offset, entry.oldBytes.data(), entry.oldBytes.size());
  }
  if (!journalPath_.empty()) {
    std::string body(1, journal::kWriteRecord);
    journal::PutLe(body, fileIds_.at(&file), 4);
    journal::PutLe(body, offset, 8);
    journal::PutLe(body, data.size(), 4);
    journal::PutLe(body, entry.oldBytes.size(), 4);
    body += entry.oldBytes;
    body += data;
    records += journal::Frame(body);
  }
  entries_.push_back(std::move(entry));
  return records;
}

void UndoJournal::Append(const std::string& records) {
  if (journalPath_.empty() || records.empty()) return;
  if (!journal_) {
    journal_ = std::make_unique<BinaryFile>(journalPath_, BinaryFile::Mode::Create);
    journal_->WriteAt(0, journal::kSignature.data(), journal::kSignature.size());
    journalSize_ = journal::kSignature.size();
  }
  journal_->WriteAt(journalSize_, records.data(), records.size());
  journalSize_ += records.size();
}

void UndoJournal::Write(BinaryFile& file, std::uint64_t offset, std::string_view data) {
  // The record is on disk before the data write, so a crash between the two still leaves the
  // change described.
  Append(Record(file, offset, data));
  file.WriteAt(offset, data.data(), data.size());
}

void UndoJournal::WriteAll(BinaryFile& file, const std::vector<std::pair<std::uint64_t, std::string>>& writes) {
  std::string records;
  for (const auto& [offset, bytes] : writes) records += Record(file, offset, bytes);
  Append(records);
  for (const auto& [offset, bytes] : writes) file.WriteAt(offset, bytes.data(), bytes.size());
}

void UndoJournal::Rollback() noexcept {
  // Newest first, so when two writes covered the same bytes the oldest copy is put back last; each
  // step swallows its own error so the rest still run.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    try {
      if (!it->oldBytes.empty()) it->file->WriteAt(it->offset, it->oldBytes.data(), it->oldBytes.size());
    } catch (...) {
    }
  }
  for (const auto& [file, size] : originalSizes_) {
    try {
      if (file->Size() != size) file->Truncate(size);
    } catch (...) {
    }
  }
  RemoveFile();
  Clear();
}

void UndoJournal::RemoveFile() noexcept {
  if (!journal_) return;
  journal_.reset();
  std::remove(journalPath_.c_str());
}

void UndoJournal::Finish() {
  if (journal_) {
    journal_.reset();
    if (std::remove(journalPath_.c_str()) != 0 && errno != ENOENT) {
      // errno is turned into text now, before the calls below can change it.
      const std::string why = std::strerror(errno);
      // An emptied journal proves nothing, so it counts as removed.
      bool voided = false;
      try {
        BinaryFile(journalPath_, BinaryFile::Mode::Create);
        voided = true;
      } catch (const DbError&) {
      }
      if (!voided) {
        Rollback();
        throw DbError("Não foi possível remover o diário de gravação " + journalPath_ + ": " + why);
      }
    }
  }
  Clear();
}

// Forgets ids and sizes too, so the next change writes fresh file records for every file.
void UndoJournal::Clear() {
  entries_.clear();
  originalSizes_.clear();
  fileIds_.clear();
  journalSize_ = 0;
}

}  // namespace quenlo::platform::db
