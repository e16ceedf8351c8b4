/*
 * Takes back a write that a killed process left half done, using the journal beside the table.
 * ReadJournal turns the journal into one JournalFile per file id, holding its original size and
 * its writes in journal order. RecoverInterruptedWrite then gives each file an open handle,
 * reusing the table's own. Difference checks that each file still holds only bytes the change gave
 * it. Old bytes are put back and sizes restored only when every file passes, and the journal is
 * removed afterwards whatever the outcome.
 */
#include "platform/db/journal_recovery.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/journal_format.h"
#include "platform/db/undo_journal.h"
#include "platform/path/path.h"

namespace quenlo::platform::db {
namespace {

// newBytes is the whole span written at offset. oldBytes is only the part of that span that
// existed in the file before, so it may be shorter than newBytes.
struct JournalWrite {
  std::uint64_t offset = 0;
  std::string oldBytes, newBytes;
  std::uint64_t End() const { return offset + newBytes.size(); }
};

struct JournalFile {
  std::string path;
  std::uint64_t originalSize = 0;
  std::vector<JournalWrite> writes;
  BinaryFile* file = nullptr;
  std::unique_ptr<BinaryFile> owned;
};

// The complete records of the journal; a record cut short ends the list.
std::map<std::uint32_t, JournalFile> ReadJournal(const std::string& journalPath) {
  // Everything read before the first bad record is kept. A signature mismatch yields no files,
  // which the caller still reports as RolledBack with nothing changed.
  std::map<std::uint32_t, JournalFile> files;
  BinaryFile journal(journalPath, BinaryFile::Mode::ReadOnly);
  std::string bytes(static_cast<std::size_t>(journal.Size()), '\0');
  bytes.resize(journal.ReadSomeAt(0, bytes.data(), bytes.size()));
  if (bytes.compare(0, journal::kSignature.size(), journal::kSignature) != 0) return files;
  std::size_t at = journal::kSignature.size();
  while (at + 4 <= bytes.size()) {
    const std::uint64_t length = journal::GetLe(bytes, at, 4);
    // The 8 counts the length field and the trailing checksum. A body running past the end is a
    // record cut short by the kill.
    if (length < 1 || length > journal::kMaxBody || at + 8 + length > bytes.size()) break;
    const std::string_view body(bytes.data() + at + 4, static_cast<std::size_t>(length));
    if (journal::GetLe(bytes, at + 4 + length, 4) != journal::Checksum(body)) break;
    at += 8 + length;
    if (body[0] == journal::kFileRecord && body.size() > 13) {
      JournalFile& file = files[static_cast<std::uint32_t>(journal::GetLe(body, 1, 4))];
      file.originalSize = journal::GetLe(body, 5, 8);
      file.path = std::string(body.substr(13));
    } else if (body[0] == journal::kWriteRecord && body.size() >= 21) {
      const auto id = static_cast<std::uint32_t>(journal::GetLe(body, 1, 4));
      JournalWrite write;
      write.offset = journal::GetLe(body, 5, 8);
      const std::uint64_t size = journal::GetLe(body, 13, 4), oldSize = journal::GetLe(body, 17, 4);
      // The body must be exactly 21 bytes followed by the old bytes and then the new bytes. For
      // example, length 20 with old length 10 needs a body of 51 bytes. A write whose id has no
      // earlier file record ends the list.
      if (oldSize > size || body.size() != 21 + oldSize + size || !files.count(id)) break;
      write.oldBytes = std::string(body.substr(21, static_cast<std::size_t>(oldSize)));
      write.newBytes = std::string(body.substr(21 + oldSize, static_cast<std::size_t>(size)));
      files[id].writes.push_back(std::move(write));
    } else {
      break;
    }
  }
  return files;
}

// Empty when every byte the change may have touched holds one of the values
// the change gave it; otherwise what differs.
std::string Difference(const JournalFile& journalled) {
  BinaryFile& file = *journalled.file;
  const std::uint64_t size = file.Size();
  // The change could have grown the file to its original size or to the end of its furthest write,
  // whichever is larger. For example, original 1000 with a 20-byte write at 990 gives 1010, so a
  // size of 900 or 1011 is reported.
  std::uint64_t reach = journalled.originalSize;
  for (const auto& w : journalled.writes) reach = std::max(reach, w.End());
  if (size < journalled.originalSize) return journalled.path + " ficou menor do que era";
  if (size > reach) return journalled.path + " cresceu além do que a gravação fez";
  for (const auto& w : journalled.writes) {
    if (w.offset >= size) continue;
    std::string now(static_cast<std::size_t>(std::min(w.End(), size) - w.offset), '\0');
    file.ReadAt(w.offset, now.data(), now.size());
    // Each byte in a write's range, clamped to the current size, must equal the new or old byte of
    // some write covering it. Old bytes count only where the byte existed before: with old length
    // 10 at offset 990, byte 1005 can match only newBytes[15].
    for (std::size_t i = 0; i < now.size(); ++i) {
      const std::uint64_t position = w.offset + i;
      const auto gave = [&](const JournalWrite& other) {
        if (position < other.offset || position >= other.End()) return false;
        const std::size_t j = static_cast<std::size_t>(position - other.offset);
        return now[i] == other.newBytes[j] || (j < other.oldBytes.size() && now[i] == other.oldBytes[j]);
      };
      if (!std::any_of(journalled.writes.begin(), journalled.writes.end(), gave))
        return journalled.path + " foi alterado na posição " + std::to_string(position);
    }
  }
  // What the file grew by without a write of its own (a page placed past a
  // ragged end) can only be zeros.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> covered;
  // Sorting lets one sweep from the original size find the uncovered gaps. The (size, size)
  // sentinel, appended after the sort, closes the last gap. For example, original 1000, a write at
  // 1024..1088 and size 1088 mean bytes 1000..1024 must be zero.
  for (const auto& w : journalled.writes) covered.emplace_back(w.offset, w.End());
  std::sort(covered.begin(), covered.end());
  std::uint64_t from = journalled.originalSize;
  covered.emplace_back(size, size);
  for (const auto& [begin, end] : covered) {
    if (begin > from) {
      std::string gap(static_cast<std::size_t>(std::min(begin, size) - from), '\0');
      file.ReadAt(from, gap.data(), gap.size());
      if (gap.find_first_not_of('\0') != std::string::npos)
        return journalled.path + " tem dados que a gravação não fez";
    }
    from = std::max(from, end);
  }
  return {};
}

}  // namespace

JournalRecovery RecoverInterruptedWrite(BinaryFile& table, const std::string& journalPath) {
  JournalRecovery result;
  if (!JournalExists(journalPath)) return result;
  std::map<std::uint32_t, JournalFile> files = ReadJournal(journalPath);
  result.outcome = JournalRecovery::Outcome::RolledBack;
  for (auto& [id, journalled] : files) {
    std::string path = journalled.path;
    if (path.find('/') == std::string::npos) path = JoinPath(ExtractFileDir(journalPath), path);
    journalled.path = path;
    // The table's own handle: closing another one would drop the header lock.
    std::error_code error;
    // This overload of equivalent reports failure through the error code instead of throwing, so a
    // failure counts as a different file.
    if (path == table.Path() || std::filesystem::equivalent(path, table.Path(), error)) {
      journalled.file = &table;
      continue;
    }
    // A missing file can't be checked, so the whole journal is discarded. Handles left unset after
    // the break are never used, because the later stages run only on RolledBack.
    if (!JournalExists(path)) {
      result = {JournalRecovery::Outcome::Discarded, path + " não existe mais"};
      break;
    }
    journalled.owned = std::make_unique<BinaryFile>(path, BinaryFile::Mode::ReadWrite);
    journalled.file = journalled.owned.get();
  }
  // Every file is checked before any is touched, so a change spread over several files is taken
  // back whole or not at all.
  if (result.outcome == JournalRecovery::Outcome::RolledBack) {
    for (const auto& [id, journalled] : files) {
      result.reason = Difference(journalled);
      if (!result.reason.empty()) {
        result.outcome = JournalRecovery::Outcome::Discarded;
        break;
      }
    }
  }
  if (result.outcome == JournalRecovery::Outcome::RolledBack) {
    for (auto& [id, journalled] : files) {
      // Undoing newest first leaves the pre-change bytes where writes overlap. Bytes that lay past
      // the old end are dropped by the truncate.
      for (auto w = journalled.writes.rbegin(); w != journalled.writes.rend(); ++w)
        if (!w->oldBytes.empty()) journalled.file->WriteAt(w->offset, w->oldBytes.data(), w->oldBytes.size());
      if (journalled.file->Size() != journalled.originalSize) journalled.file->Truncate(journalled.originalSize);
    }
  }
  // The journal is removed after a rollback and after a discard alike. A failed remove raises only
  // if the file still exists.
  if (std::remove(journalPath.c_str()) != 0 && JournalExists(journalPath))
    throw DbError("Não foi possível remover o diário de gravação " + journalPath);
  return result;
}

}  // namespace quenlo::platform::db
