#pragma once
// A compound compact index (CDX): a tag directory and, per tag, a B-tree of
// 512-byte pages. Reads go through a page cache; updates are batched.
//
// Update batches:
//   BeginUpdate(); Insert(...); Remove(...); Commit();
// Insert/Remove only change pages in memory and raise DbError before any
// byte is written (wrong key length, a batch not open). Commit writes every
// changed page; when a write fails midway, the pages already written are put
// back from an undo copy and DbError is raised, so the file is unchanged.
// After a successful Commit the undo copy is kept until the next BeginUpdate:
// Rollback() then restores the file to its state before the batch (the
// table calls it when its own record write fails after the index commit).
// Rollback() on an open batch simply drops its changes. An undo after commit
// is refused (DbError) when another writer changed the index since. Other
// processes' writers wait for each other from BeginUpdate to Commit (an fcntl
// lock on a byte past any page).
//
// Keys with equal bytes are ordered by record number. A unique tag keeps only
// the first record of a key: inserting another record with that key is a
// no-op, and removing that record removes the key (as xBase engines do) until
// the tag is rebuilt. Removing a (key, record) pair that isn't in the tag is
// a no-op. Pages that lose all their keys go to the free list; pages are not
// merged otherwise.
//
// Cursors walk in the tag's order (a descending tag from its greatest key
// down). A cursor keeps its key and record number; when the index changes
// under it (a commit, another writer, the cache being trimmed) Next() finds
// its place again, so a walk may go on while records are updated.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/db/record_view.h"

namespace quenlo::platform::db {

struct CdxTagInfo {
  std::string name, keyExpression, forExpression;
  bool descending = false, unique = false;
  int keyLength = 0;
  bool characterKey = true;
};

struct CdxTagDefinition {
  std::string name, keyExpression, forExpression;
  bool descending = false, unique = false;
};

class UndoJournal;
class CdxFile;  // the pages, cache and batch behind an index (cdx_file.h)
struct CdxTagState;
struct CdxPosition;

class CdxIndex {
 public:
  ~CdxIndex();
  CdxIndex(const CdxIndex&) = delete;
  CdxIndex& operator=(const CdxIndex&) = delete;

  // Raises DbError naming the file (and the tag) when it can't be opened or
  // its structure is damaged.
  static std::unique_ptr<CdxIndex> Open(const std::string& path, bool writable);
  // Creates (replaces) the file with these tags, all empty. Raises DbError
  // before writing anything when a tag's expressions can't be evaluated on
  // these fields or a name is empty, too long (10) or repeated.
  static std::unique_ptr<CdxIndex> Create(const std::string& path,
                                          const std::vector<CdxTagDefinition>& tags,
                                          const std::vector<FieldInfo>& fields);

  const std::string& Path() const;
  const std::vector<CdxTagInfo>& Tags() const;
  int TagNumber(std::string_view name) const;  // -1 when absent; case is ignored

  // Every tag whose expression can't be evaluated on these fields:
  // (tag name, expression, reason). It also learns each usable tag's key kind
  // (character or numeric/date) from the fields: call it once after Open,
  // before reading a tag whose key is a bare numeric or date field.
  std::vector<std::tuple<std::string, std::string, std::string>> Unusable(
      const std::vector<FieldInfo>& fields) const;

  // The tag's key for a record, or nullopt when its FOR expression excludes it.
  std::optional<std::string> KeyFor(int tag, const RecordView& r) const;
  // Key bytes for a search value (a character value may be shorter than the
  // key: it is then used as given, for prefix seeks).
  std::string SearchKey(int tag, const XValue& value) const;

  class Cursor {
   public:
    Cursor() = default;
    bool Valid() const { return valid_; }
    std::uint32_t Recno() const { return recno_; }
    std::string Key() const { return key_; }
    void Next();

   private:
    friend class CdxIndex;
    const CdxIndex* index_ = nullptr;
    int tag_ = -1;
    bool valid_ = false;
    bool backward_ = false;
    std::uint32_t page_ = 0;
    int position_ = 0;
    std::string prefix_;  // when set, the walk ends at the first key without it
    std::string key_;
    std::uint32_t recno_ = 0;
    std::uint64_t generation_ = 0;  // index changes since then: Next() re-seeks
    std::uint64_t steps_ = 0;
  };

  // The first key (in the tag's order) that is not before `keyOrPrefix`:
  // for an ascending tag the first key >= it, for a descending one the first
  // key <= it. With `prefix`, the first key starting with `keyOrPrefix` and a
  // walk limited to such keys (invalid cursor when there is none). A search
  // key shorter than the key length without `prefix` is padded first.
  Cursor SeekFirst(int tag, std::string_view keyOrPrefix, bool prefix) const;
  Cursor First(int tag) const;

  void BeginUpdate();
  void Insert(int tag, std::string_view key, std::uint32_t recno);
  void Remove(int tag, std::string_view key, std::uint32_t recno);
  // With `journal`, every byte written is journalled first (undo_journal.h).
  void Commit(UndoJournal* journal = nullptr);
  void Rollback();
  bool InUpdate() const;

  // Replaces every tag's keys with those of records 1..count. `recordAt`
  // gives the view of a record (valid until its next call). One batch:
  // nothing is written when a key can't be computed.
  void Rebuild(std::uint32_t count,
               const std::function<const RecordView&(std::uint32_t recno)>& recordAt);

  // Pages from the tag's root to its leaves (1: the root is a leaf).
  int Levels(int tag) const;

  // Walks every tag and checks its ordering, key counts and sibling links;
  // raises DbError naming the file and tag on the first inconsistency.
  void Verify() const;
  // Walks every tag once (a damaged page or link raises as in any walk) and
  // checks that every key names a record from 1 to `recordCount`, and that a
  // tag without filter and not unique has one key per record: a write cut
  // short leaves a key too many or too few.
  void VerifyAgainst(std::uint32_t recordCount) const;

 private:
  explicit CdxIndex(std::unique_ptr<CdxFile> file);
  void LoadDirectory();
  CdxTagState& TagAt(int tag) const;
  void Refresh(CdxTagState& tag) const;
  void RefreshAll() const;
  void LoadCursor(Cursor& cursor, bool ok, const CdxPosition& at) const;
  void WriteTagHeaders();

  std::unique_ptr<CdxFile> file_;
  std::vector<std::unique_ptr<CdxTagState>> states_;
  std::vector<CdxTagInfo> tags_;
};

}  // namespace quenlo::platform::db
