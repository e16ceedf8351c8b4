#pragma once
// The index files open on a table (its structural CDX and the ones it lists)
// and the upkeep of every tag when a record changes or is added.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/dbf_structure.h"
#include "platform/db/index/cdx_index.h"
#include "platform/db/index/expression.h"
#include "platform/db/undo_journal.h"

namespace quenlo::platform::db {

class TableIndexes {
 public:
  struct TagRef {
    CdxIndex* index = nullptr;
    int tag = -1;
    const CdxTagInfo& Info() const { return index->Tags()[static_cast<std::size_t>(tag)]; }
  };

  // Opens `structural` when given, then each listed file (skipping repeats).
  // Raises DbError naming a file that is missing or damaged.
  void Open(const std::string& tableName, const std::string& structural,
            const std::vector<std::string>& listed, bool writable, const DbfStructure& structure);

  const std::vector<std::unique_ptr<CdxIndex>>& Files() const { return files_; }
  // Why writes are refused: a tag whose expression can't be evaluated on the
  // table's fields. Empty when writes may go on.
  const std::string& Unusable() const { return unusable_; }

  // Every tag of every file, in file order.
  std::vector<TagRef> AllTags() const;
  std::optional<TagRef> FindTag(std::string_view name) const;

  // The key changes a write brings: computed before anything is written.
  struct KeyChange {
    TagRef tag;
    std::optional<std::string> oldKey, newKey;
  };
  // `before` is null for an append. Raises DbError when a key can't be
  // computed (naming the table, tag and expression).
  std::vector<KeyChange> Changes(const RecordView* before, const RecordView& after) const;

  // Writes the changes to every file as one step, through `journal`: when
  // one file fails, the others are put back and DbError is raised.
  void Apply(const std::vector<KeyChange>& changes, std::uint32_t recno, UndoJournal& journal);
  // Checks every tag against the table's record count (CdxIndex::
  // VerifyAgainst); DbError names the table, the index file and the tag.
  void VerifyAgainst(std::uint32_t recordCount) const;
  // Takes back the last Apply (the table's own write failed after it).
  void UndoLastApply() noexcept;

 private:
  std::string tableName_;
  std::vector<std::unique_ptr<CdxIndex>> files_;
  std::vector<CdxIndex*> lastApplied_;
  std::string unusable_;
};

}  // namespace quenlo::platform::db
