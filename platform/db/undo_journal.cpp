#include "platform/db/undo_journal.h"

namespace quenlo::platform::db {

void UndoJournal::Write(BinaryFile& file, std::uint64_t offset, std::string_view data) {
  const std::uint64_t size = file.Size();
  originalSizes_.emplace(&file, size);
  Entry entry{&file, offset, {}};
  if (offset < size) {
    entry.oldBytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), size - offset)));
    file.ReadAt(offset, entry.oldBytes.data(), entry.oldBytes.size());
  }
  entries_.push_back(std::move(entry));
  file.WriteAt(offset, data.data(), data.size());
}

void UndoJournal::Rollback() noexcept {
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
  Clear();
}

void UndoJournal::Clear() {
  entries_.clear();
  originalSizes_.clear();
}

}  // namespace quenlo::platform::db
