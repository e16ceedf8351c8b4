#pragma once
// The B-tree of one tag (or of the tag directory): positioned reads, walks
// through sibling links, inserts and removals with page splits and parent
// key updates, and a bulk build from sorted keys. Entries are ordered by
// (key bytes, record number); an interior entry holds its child's greatest.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/index/cdx_file.h"

namespace quenlo::platform::db {

struct CdxPosition {
  std::uint32_t page = 0;
  std::size_t index = 0;
};

class CdxTree {
 public:
  // `root` is updated in place when the root page changes.
  CdxTree(CdxFile& file, const CdxTreeLayout& layout, std::uint32_t& root)
      : file_(file), layout_(layout), root_(root) {}

  // True while an entry lies before the place looked for.
  using Before = std::function<bool(std::string_view key, std::uint32_t recno)>;

  // The first entry that isn't before; false when there is none.
  bool LowerBound(const Before& before, CdxPosition& at) const;
  // The last entry that is before; false when there is none.
  bool LastBefore(const Before& before, CdxPosition& at) const;
  bool First(CdxPosition& at) const;
  bool Last(CdxPosition& at) const;
  // Moves to the next (or previous) entry; false at the end. `steps` counts
  // page moves so a cyclic sibling chain ends in DbError.
  bool Step(CdxPosition& at, bool forward, std::uint64_t& steps) const;
  std::string_view KeyAt(const CdxPosition& at) const;
  std::uint32_t RecnoAt(const CdxPosition& at) const;

  // Batch only.
  void Insert(std::string_view key, std::uint32_t recno, bool unique);
  bool Remove(std::string_view key, std::uint32_t recno);
  // Replaces the tree with these entries (sorted, no repeats).
  void Build(const std::vector<std::pair<std::string, std::uint32_t>>& entries);

  int Levels() const;

  // Raises DbError on any inconsistency.
  void Verify() const;

 private:
  struct PathStep {
    std::uint32_t page;
    std::size_t index;
  };
  CdxPosition Descend(const Before& before, std::vector<PathStep>* path) const;
  bool Normalize(CdxPosition& at, std::uint64_t& steps) const;
  void SetEntry(CdxPage& page, std::size_t i, std::string_view key, std::uint32_t recno);
  void PropagateMax(std::vector<PathStep>& path, std::size_t level, std::string_view key, std::uint32_t recno);
  void FixOverflow(std::vector<PathStep>& path, std::size_t level, std::uint32_t offset, bool appended);
  void RemoveEmpty(std::vector<PathStep>& path, std::size_t level, std::uint32_t offset);
  void CollapseRoot();
  void Unlink(const CdxPage& page);
  void CollectPages(std::uint32_t offset, int depth, std::vector<std::uint32_t>& pages) const;
  std::vector<std::uint32_t> PlaceLevel(std::vector<CdxPage> pages);
  [[noreturn]] void Damaged(const std::string& what) const;
  std::uint64_t MaxSteps() const;

  CdxFile& file_;
  const CdxTreeLayout& layout_;
  std::uint32_t& root_;
};

}  // namespace quenlo::platform::db
