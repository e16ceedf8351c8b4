/*
 * Keeps the open CDX files of one table: the structural file first, then each listed file once.
 * While opening, it notes the first tag whose expression can't be evaluated, and Changes then
 * refuses every write. Changes computes, per tag, the old and new key of a record, keeping only
 * the tags whose key differs. Apply applies these changes file by file inside BeginUpdate/Commit.
 * UndoLastApply rolls back the files of the last successful Apply.
 */
#include "platform/db/table_indexes.h"

#include <algorithm>

#include "platform/db/db_error.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::db {

void TableIndexes::Open(const std::string& tableName, const std::string& structural,
                        const std::vector<std::string>& listed, bool writable,
                        const DbfStructure& structure) {
  tableName_ = tableName;
  files_.clear();
  unusable_.clear();
  std::vector<std::string> paths;
  if (!structural.empty()) paths.push_back(structural);
  // Duplicates are dropped by exact path string, so the same file spelled two ways is opened
  // twice.
  for (const auto& p : listed)
    if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
  const auto fields = structure.FieldInfos();
  for (const auto& path : paths) {
    files_.push_back(CdxIndex::Open(path, writable));
    // Every file is still opened, but only the first unusable tag is reported.
    if (!unusable_.empty()) continue;
    const auto bad = files_.back()->Unusable(fields);
    if (!bad.empty()) {
      const auto& [tag, expression, reason] = bad.front();
      unusable_ = "Tabela " + tableName + " somente para leitura: a tag " + tag + " do índice " + path +
                  " tem a expressão \"" + expression + "\", que não pode ser avaliada (" + reason + ")";
    }
  }
}

std::vector<TableIndexes::TagRef> TableIndexes::AllTags() const {
  std::vector<TagRef> tags;
  for (const auto& file : files_)
    for (std::size_t t = 0; t < file->Tags().size(); ++t) tags.push_back({file.get(), static_cast<int>(t)});
  return tags;
}

std::optional<TableIndexes::TagRef> TableIndexes::FindTag(std::string_view name) const {
  for (const auto& file : files_) {
    const int t = file->TagNumber(name);
    if (t >= 0) return TagRef{file.get(), t};
  }
  return std::nullopt;
}

std::vector<TableIndexes::KeyChange> TableIndexes::Changes(const RecordView* before,
                                                           const RecordView& after) const {
  // A table with an unusable tag can still be read, but every key computation for a write raises
  // this message.
  if (!unusable_.empty()) throw DbError(unusable_);
  std::vector<KeyChange> changes;
  for (const auto& ref : AllTags()) {
    KeyChange change{ref, std::nullopt, std::nullopt};
    try {
      // With no before record (a new row) oldKey stays empty, so the change is an insertion only.
      if (before != nullptr) change.oldKey = ref.index->KeyFor(ref.tag, *before);
      change.newKey = ref.index->KeyFor(ref.tag, after);
    } catch (const DbError& e) {
      throw DbError("Tabela " + tableName_ + ": a chave da tag " + ref.Info().name + " (\"" +
                    ref.Info().keyExpression + "\") não pode ser calculada: " + e.what());
    }
    // Tags whose key is unchanged are left out: editing a field no key uses yields no change.
    if (change.oldKey != change.newKey) changes.push_back(std::move(change));
  }
  return changes;
}

void TableIndexes::Apply(const std::vector<KeyChange>& changes, std::uint32_t recno, UndoJournal& journal) {
  // Cleared first, so a failed Apply leaves nothing for UndoLastApply.
  lastApplied_.clear();
  std::vector<CdxIndex*> touched;
  for (const auto& c : changes)
    if (std::find(touched.begin(), touched.end(), c.tag.index) == touched.end()) touched.push_back(c.tag.index);
  std::vector<CdxIndex*> committed;
  try {
    for (CdxIndex* index : touched) {
      index->BeginUpdate();
      for (const auto& c : changes) {
        if (c.tag.index != index) continue;
        // The old key is removed before the new one is inserted, in the order the changes are
        // listed.
        if (c.oldKey) index->Remove(c.tag.tag, *c.oldKey, recno);
        if (c.newKey) index->Insert(c.tag.tag, *c.newKey, recno);
      }
      index->Commit(&journal);
      committed.push_back(index);
    }
  } catch (...) {
    // Files still mid-update and files already committed are rolled back; rollback errors are
    // swallowed so the original exception is rethrown.
    for (CdxIndex* index : touched) {
      try {
        if (index->InUpdate() || std::find(committed.begin(), committed.end(), index) != committed.end())
          index->Rollback();
      } catch (...) {
      }
    }
    throw;
  }
  // Kept so a caller whose later step fails can undo these index writes through UndoLastApply.
  lastApplied_ = std::move(committed);
}

void TableIndexes::VerifyAgainst(std::uint32_t recordCount) const {
  for (const auto& file : files_) {
    try {
      file->VerifyAgainst(recordCount);
    } catch (const DbError& e) {
      // The error is reworded to name the table.
      throw DbError("Tabela " + tableName_ + " inconsistente: " + e.what());
    }
  }
}

// Rollback failures are ignored so this can run while another exception is being handled.
void TableIndexes::UndoLastApply() noexcept {
  for (CdxIndex* index : lastApplied_) {
    try {
      index->Rollback();
    } catch (...) {
    }
  }
  lastApplied_.clear();
}

}  // namespace quenlo::platform::db
