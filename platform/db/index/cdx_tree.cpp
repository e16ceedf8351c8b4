/*
 * Keeps one tag as a B-tree of pages reached through file_, read with Page and changed with
 * MutablePage, Allocate and Free. Each interior entry carries the greatest (key, record) of its
 * child, and leaves are chained by left and right offsets. Lookups binary-search down with a
 * "before" predicate and then follow sibling links. Insert and Remove record the descent path,
 * change one leaf, then repair upward: PropagateMax when a page's last entry changes, FixOverflow
 * for splits, RemoveEmpty for emptied pages and CollapseRoot for a one-child root. Build rebuilds
 * bottom-up from sorted entries. Depth and step limits turn cyclic page pointers into DbError.
 */
#include "platform/db/index/cdx_tree.h"

#include <algorithm>
#include <unordered_set>

#include "platform/db/db_error.h"

namespace quenlo::platform::db {
namespace {

// No real tree gets this deep, so a deeper descent is taken as a page pointer cycle.
constexpr int kMaxDepth = 32;

// Both the all-ones offset and offset 0 mean there is no sibling.
bool IsNone(std::uint32_t offset) { return offset == kCdxNoPage || offset == 0; }

// Entries order by unsigned key bytes and then by record number, so equal keys sort by record.
int CompareEntry(std::string_view aKey, std::uint32_t aRecno, std::string_view bKey, std::uint32_t bRecno) {
  int c = aKey.compare(bKey);  // std::string_view compares as unsigned bytes (char_traits<char>)
  if (c != 0) return c < 0 ? -1 : 1;
  return aRecno < bRecno ? -1 : aRecno > bRecno ? 1 : 0;
}

}  // namespace

void CdxTree::Damaged(const std::string& what) const { throw DbError(layout_.where + ": " + what); }

// A walk that visits more pages than the file holds, plus 2, must be looping. Worked: a 10240-byte
// file allows 22 steps.
std::uint64_t CdxTree::MaxSteps() const { return file_.Size() / kCdxPageSize + 2; }

// Each page is binary-searched for the first entry the predicate does not place before the target.
// path collects (page, entry) pairs from the root down, so path[k] is the parent of the page at
// depth k+1.
CdxPosition CdxTree::Descend(const Before& before, std::vector<PathStep>* path) const {
  std::uint32_t offset = root_;
  for (int depth = 0; depth <= kMaxDepth; ++depth) {
    const CdxPage& page = file_.Page(offset, layout_);
    std::size_t lo = 0, hi = page.Count();
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (before(page.Key(mid), page.recnos[mid])) lo = mid + 1;
      else hi = mid;
    }
    if (page.leaf) return CdxPosition{offset, lo};
    if (page.Count() == 0) Damaged("uma página interna não tem chaves");
    // When every separator is before the target, the search goes into the last child. It lands
    // past that leaf's end, and Normalize then reports no entry.
    if (lo == page.Count()) lo = page.Count() - 1;
    if (path) path->push_back(PathStep{offset, lo});
    offset = page.children[lo];
  }
  // Damaged always throws, so control never falls off the end without a value.
  Damaged("a árvore é mais profunda que o possível (ponteiro de página cíclico)");
}

// Moves a position past a leaf's end to the first entry of the next nonempty right sibling, and
// returns false at the end of the chain. steps is shared across one walk so a sibling cycle is
// caught.
bool CdxTree::Normalize(CdxPosition& at, std::uint64_t& steps) const {
  for (;;) {
    const CdxPage& page = file_.Page(at.page, layout_);
    if (!page.leaf) Damaged("um elo entre páginas irmãs leva a uma página interna");
    if (at.index < page.Count()) return true;
    if (IsNone(page.right)) return false;
    if (++steps > MaxSteps()) Damaged("os elos entre páginas irmãs formam um ciclo");
    at = CdxPosition{page.right, 0};
  }
}

bool CdxTree::LowerBound(const Before& before, CdxPosition& at) const {
  at = Descend(before, nullptr);
  std::uint64_t steps = 0;
  return Normalize(at, steps);
}

// Takes the entry just before the lower bound, crossing to the previous leaf when the bound is at
// index 0.
bool CdxTree::LastBefore(const Before& before, CdxPosition& at) const {
  at = Descend(before, nullptr);
  std::uint64_t steps = 0;
  if (at.index > 0) {
    --at.index;
    return true;
  }
  return Step(at, false, steps);
}

bool CdxTree::First(CdxPosition& at) const {
  // A predicate that is never true stops at the first entry.
  return LowerBound([](std::string_view, std::uint32_t) { return false; }, at);
}

bool CdxTree::Last(CdxPosition& at) const {
  // A predicate that is always true descends to just past the last entry, so LastBefore returns
  // the last one.
  return LastBefore([](std::string_view, std::uint32_t) { return true; }, at);
}

bool CdxTree::Step(CdxPosition& at, bool forward, std::uint64_t& steps) const {
  if (forward) {
    ++at.index;
    return Normalize(at, steps);
  }
  // Moving backward inside a page works only for an index from 1 to Count(). Otherwise it moves to
  // the last entry of the nearest nonempty left sibling, skipping empty ones.
  if (at.index > 0) {
    const CdxPage& page = file_.Page(at.page, layout_);
    if (at.index <= page.Count()) {
      --at.index;
      return true;
    }
  }
  for (;;) {
    const CdxPage& page = file_.Page(at.page, layout_);
    if (IsNone(page.left)) return false;
    if (++steps > MaxSteps()) Damaged("os elos entre páginas irmãs formam um ciclo");
    std::uint32_t left = page.left;
    const CdxPage& previous = file_.Page(left, layout_);
    if (!previous.leaf) Damaged("um elo entre páginas irmãs leva a uma página interna");
    at = CdxPosition{left, previous.Count()};
    if (previous.Count() > 0) {
      --at.index;
      return true;
    }
  }
}

std::string_view CdxTree::KeyAt(const CdxPosition& at) const {
  return file_.Page(at.page, layout_).Key(at.index);
}

std::uint32_t CdxTree::RecnoAt(const CdxPosition& at) const {
  return file_.Page(at.page, layout_).recnos.at(at.index);
}

void CdxTree::SetEntry(CdxPage& page, std::size_t i, std::string_view key, std::uint32_t recno) {
  auto length = static_cast<std::size_t>(layout_.keyLength);
  // The key must be exactly keyLength bytes, or the replace changes the page's string length and
  // shifts later entries.
  page.keys.replace(i * length, length, key);
  page.recnos[i] = recno;
}

void CdxTree::PropagateMax(std::vector<PathStep>& path, std::size_t level, std::string_view key,
                           std::uint32_t recno) {
  // `level` entries of `path` are ancestors of the changed page.
  std::string keyCopy(key);
  for (std::size_t l = level; l-- > 0;) {
    CdxPage& parent = file_.MutablePage(path[l].page, layout_);
    SetEntry(parent, path[l].index, keyCopy, recno);
    // The climb goes on only while the rewritten entry is its parent's last, because only then has
    // the parent's own greatest entry changed.
    if (path[l].index + 1 != parent.Count()) break;
  }
}

void CdxTree::Insert(std::string_view key, std::uint32_t recno, bool unique) {
  // A unique tag finds the first entry with these key bytes under any record number, and if one
  // exists nothing is inserted.
  if (unique) {
    CdxPosition existing;
    if (LowerBound([&](std::string_view k, std::uint32_t) { return k < key; }, existing) &&
        KeyAt(existing) == key)
      return;
  }
  std::vector<PathStep> path;
  CdxPosition at = Descend(
      [&](std::string_view k, std::uint32_t r) { return CompareEntry(k, r, key, recno) < 0; }, &path);
  CdxPage& leaf = file_.MutablePage(at.page, layout_);
  // The exact (key, record) pair is already there, so inserting it again changes nothing.
  if (at.index < leaf.Count() && leaf.Key(at.index) == key && leaf.recnos[at.index] == recno) return;
  leaf.InsertEntry(at.index, key, recno);
  // An entry placed last becomes the leaf's new greatest, so the ancestors' separators must be
  // updated. It counts as a far-right append for the split only when the leaf has no right
  // sibling.
  bool appended = at.index + 1 == leaf.Count();
  if (appended) PropagateMax(path, path.size(), key, recno);
  FixOverflow(path, path.size(), at.page, appended && IsNone(leaf.right));
}

// level is the number of path entries above offset, so level 0 means offset is the root.
void CdxTree::FixOverflow(std::vector<PathStep>& path, std::size_t level, std::uint32_t offset, bool appended) {
  CdxPage& node = file_.MutablePage(offset, layout_);
  if (CdxPageFits(node, layout_.pad)) return;
  // Split into pieces that each fit: after an append at the far right the
  // new entry alone moves out, so sequential loads leave full pages.
  std::vector<CdxPage> pieces;
  pieces.push_back(node);
  pieces[0].root = false;
  // Worked: a 40-entry leaf that overflows after a far-right append is split at 39, moving only
  // the new entry. Any other overflow splits at 20.
  std::size_t split = appended ? pieces[0].Count() - 1 : pieces[0].Count() / 2;
  // Any piece that still doesn't fit is halved again, but a single-entry piece is never split.
  for (std::size_t i = 0; i < pieces.size();) {
    if (CdxPageFits(pieces[i], layout_.pad) || pieces[i].Count() < 2) {
      ++i;
      continue;
    }
    CdxPage tail;
    tail.leaf = pieces[i].leaf;
    tail.keyLength = pieces[i].keyLength;
    // The chosen split point applies only to the first cut, and split is then cleared.
    std::size_t at = i == 0 && split > 0 && split < pieces[0].Count() ? split : pieces[i].Count() / 2;
    split = 0;
    pieces[i].MoveTail(at, tail);
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
  }
  bool wasRoot = level == 0;  // by position: a damaged root may lack its flag
  std::uint32_t oldRight = node.right;
  std::vector<std::uint32_t> offsets{offset};
  // The first piece keeps the original offset, so the parent's existing entry still leads to it.
  // The other pieces get new pages.
  for (std::size_t i = 1; i < pieces.size(); ++i) offsets.push_back(file_.Allocate(pieces[i], layout_));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    CdxPage& page = file_.MutablePage(offsets[i], layout_);
    if (i == 0) page = pieces[0];
    // The pieces are chained in order between the node's original left sibling and its old right
    // sibling.
    page.left = i == 0 ? page.left : offsets[i - 1];
    page.right = i + 1 < pieces.size() ? offsets[i + 1] : oldRight;
  }
  if (!IsNone(oldRight)) file_.MutablePage(oldRight, layout_).left = offsets.back();

  auto lastOf = [&](std::size_t i) {
    const CdxPage& piece = pieces[i];
    return std::pair<std::string, std::uint32_t>(std::string(piece.Key(piece.Count() - 1)),
                                                 piece.recnos.back());
  };
  // A split root gets a new interior root with one entry per piece. That root may overflow in
  // turn, so it is fixed at level 0.
  if (wasRoot) {
    CdxPage root;
    root.root = true;
    root.leaf = false;
    root.keyLength = layout_.keyLength;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      auto [k, r] = lastOf(i);
      root.InsertEntry(i, k, r, offsets[i]);
    }
    root_ = file_.Allocate(std::move(root), layout_);
    std::vector<PathStep> none;
    FixOverflow(none, 0, root_, false);
    return;
  }
  PathStep parentStep = path[level - 1];
  CdxPage& parent = file_.MutablePage(parentStep.page, layout_);
  auto [firstKey, firstRecno] = lastOf(0);
  // The parent's entry for the node takes the first piece's greatest entry. Each further piece is
  // inserted right after it, keeping the parent in child order.
  SetEntry(parent, parentStep.index, firstKey, firstRecno);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    auto [k, r] = lastOf(i);
    parent.InsertEntry(parentStep.index + i, k, r, offsets[i]);
  }
  // The far-right bias is passed up only when the new pieces end the parent and the parent has no
  // right sibling.
  bool parentAppended = parentStep.index + pieces.size() == parent.Count();
  FixOverflow(path, level - 1, parentStep.page, appended && parentAppended && IsNone(parent.right));
}

// Returns false and changes nothing when the exact (key, record) pair is absent.
bool CdxTree::Remove(std::string_view key, std::uint32_t recno) {
  std::vector<PathStep> path;
  CdxPosition at = Descend(
      [&](std::string_view k, std::uint32_t r) { return CompareEntry(k, r, key, recno) < 0; }, &path);
  {
    const CdxPage& leaf = file_.Page(at.page, layout_);
    // The pair is checked through Page first, so MutablePage is called only when the tree will
    // change.
    if (at.index >= leaf.Count() || leaf.Key(at.index) != key || leaf.recnos[at.index] != recno) return false;
  }
  CdxPage& leaf = file_.MutablePage(at.page, layout_);
  leaf.EraseEntry(at.index);
  // An emptied leaf that isn't the root is freed and dropped from its parent. An emptied root leaf
  // stays as an empty root.
  if (leaf.Count() == 0 && !path.empty()) {
    RemoveEmpty(path, path.size(), at.page);
  } else if (leaf.Count() > 0 && at.index == leaf.Count()) {
    std::string last(leaf.Key(leaf.Count() - 1));
    PropagateMax(path, path.size(), last, leaf.recnos.back());
  }
  // Removals can leave the root with one child or none, so the root is shrunk afterward.
  CollapseRoot();
  return true;
}

void CdxTree::Unlink(const CdxPage& page) {
  // Links the emptied page's neighbours to each other before the page is freed, keeping both
  // directions of the chain walkable.
  std::uint32_t left = page.left, right = page.right;
  if (!IsNone(left)) file_.MutablePage(left, layout_).right = right;
  if (!IsNone(right)) file_.MutablePage(right, layout_).left = left;
}

void CdxTree::RemoveEmpty(std::vector<PathStep>& path, std::size_t level, std::uint32_t offset) {
  // The page at `offset` (child of path[level-1]) has no entries left.
  Unlink(file_.Page(offset, layout_));
  file_.Free(offset);
  PathStep parentStep = path[level - 1];
  CdxPage& parent = file_.MutablePage(parentStep.page, layout_);
  parent.EraseEntry(parentStep.index);
  // A parent emptied by the removal is itself removed from its own parent, repeating up to the
  // level below the root.
  if (parent.Count() == 0) {
    if (level - 1 == 0) return;  // the root: CollapseRoot makes it an empty leaf
    RemoveEmpty(path, level - 1, parentStep.page);
    return;
  }
  // When the removed entry was the parent's last, the parent's new greatest entry goes up through
  // the remaining ancestors.
  if (parentStep.index == parent.Count()) {
    std::string last(parent.Key(parent.Count() - 1));
    PropagateMax(path, level - 1, last, parent.recnos.back());
  }
}

void CdxTree::CollapseRoot() {
  // A root with one child is replaced by that child, repeatedly. The guard bounds the loop by the
  // depth limit.
  for (int guard = 0; guard <= kMaxDepth; ++guard) {
    const CdxPage& root = file_.Page(root_, layout_);
    if (root.leaf) return;
    // An interior root with no entries becomes an empty leaf root in place, so the tag keeps its
    // root offset.
    if (root.Count() == 0) {
      CdxPage& empty = file_.MutablePage(root_, layout_);
      empty = CdxPage{};
      empty.root = true;
      empty.leaf = true;
      empty.keyLength = layout_.keyLength;
      return;
    }
    if (root.Count() > 1) return;
    std::uint32_t child = root.children[0];
    file_.Free(root_);
    root_ = child;
    CdxPage& newRoot = file_.MutablePage(root_, layout_);
    newRoot.root = true;
    newRoot.left = kCdxNoPage;
    newRoot.right = kCdxNoPage;
  }
}

void CdxTree::CollectPages(std::uint32_t offset, int depth, std::vector<std::uint32_t>& pages) const {
  if (depth > kMaxDepth) Damaged("a árvore é mais profunda que o possível (ponteiro de página cíclico)");
  pages.push_back(offset);
  // A tree listing more pages than the file holds must contain a cycle.
  if (pages.size() > MaxSteps()) Damaged("a árvore tem mais páginas que o arquivo");
  const CdxPage& page = file_.Page(offset, layout_);
  if (page.leaf) return;
  // The children are copied so the loop doesn't depend on the page reference staying valid across
  // the recursive Page calls.
  std::vector<std::uint32_t> children = page.children;
  for (std::uint32_t child : children) CollectPages(child, depth + 1, pages);
}

// Stores one level's pages in order and links them left to right, with no sibling at either end.
std::vector<std::uint32_t> CdxTree::PlaceLevel(std::vector<CdxPage> pages) {
  std::vector<std::uint32_t> offsets;
  for (CdxPage& page : pages) offsets.push_back(file_.Allocate(std::move(page), layout_));
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    CdxPage& page = file_.MutablePage(offsets[i], layout_);
    page.left = i > 0 ? offsets[i - 1] : kCdxNoPage;
    page.right = i + 1 < offsets.size() ? offsets[i + 1] : kCdxNoPage;
  }
  return offsets;
}

// The entries must already be in CompareEntry order. Every old page is freed once, and the set
// skips offsets reached twice.
void CdxTree::Build(const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
  std::vector<std::uint32_t> old;
  CollectPages(root_, 0, old);
  std::unordered_set<std::uint32_t> seen;
  for (std::uint32_t page : old)
    if (seen.insert(page).second) file_.Free(page);

  auto newPage = [&](bool leaf) {
    CdxPage page;
    page.leaf = leaf;
    page.keyLength = layout_.keyLength;
    return page;
  };
  // Leaves, filled entry by entry while the page's bytes allow.
  std::vector<CdxPage> level;
  CdxPage current = newPage(true);
  std::size_t keyBytes = 0;
  std::uint32_t maxRecno = 0;
  for (const auto& [key, recno] : entries) {
    std::string_view previous = current.Count() ? current.Key(current.Count() - 1) : std::string_view();
    std::size_t stored = CdxStoredKeyBytes(key, previous, layout_.pad);
    std::uint32_t newMax = std::max(maxRecno, recno);
    // The need is recomputed with the new maximum record, because a larger record number can widen
    // every entry already on the page.
    std::size_t need = (current.Count() + 1) * CdxLeafEntryBytes(layout_.keyLength, newMax) + keyBytes + stored;
    // A page always takes at least one entry. An entry that doesn't fit starts a fresh page, where
    // it shares no prefix.
    if (current.Count() > 0 && need > kCdxLeafSpace) {
      level.push_back(std::move(current));
      current = newPage(true);
      stored = CdxStoredKeyBytes(key, {}, layout_.pad);
      keyBytes = 0;
      newMax = recno;
    }
    current.InsertEntry(current.Count(), key, recno);
    keyBytes += stored;
    maxRecno = newMax;
  }
  // The last leaf is kept even when empty, so no entries gives a single empty root leaf.
  level.push_back(std::move(current));
  for (;;) {
    std::vector<std::pair<std::string, std::uint32_t>> lasts;
    // Each page's greatest entry is gathered before PlaceLevel takes the pages, becoming the
    // separators for the next level.
    for (const CdxPage& page : level)
      lasts.emplace_back(page.Count() ? std::string(page.Key(page.Count() - 1)) : std::string(),
                         page.Count() ? page.recnos.back() : 0);
    if (level.size() == 1) {
      level[0].root = true;
      root_ = PlaceLevel(std::move(level))[0];
      return;
    }
    std::vector<std::uint32_t> offsets = PlaceLevel(std::move(level));
    level.clear();
    std::size_t capacity = CdxInteriorCapacity(layout_.keyLength);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      // Interior pages are filled to capacity in order. Worked: with capacity 27, 60 pages give
      // parents of 27, 27 and 6 entries, and then one root.
      if (i % capacity == 0) level.push_back(newPage(false));
      level.back().InsertEntry(level.back().Count(), lasts[i].first, lasts[i].second, offsets[i]);
    }
  }
}

// Follows first children down, because every leaf lies at one depth (Verify checks this).
int CdxTree::Levels() const {
  std::uint32_t offset = root_;
  for (int levels = 1; levels <= kMaxDepth; ++levels) {
    const CdxPage& page = file_.Page(offset, layout_);
    if (page.leaf) return levels;
    if (page.Count() == 0) Damaged("uma página interna não tem chaves");
    offset = page.children[0];
  }
  Damaged("a árvore é mais profunda que o possível (ponteiro de página cíclico)");
}

// The recursive walk checks order inside each page, one leaf depth, pages reached once and
// separators equal to their child's greatest entry, while counting keys. The forward leaf chain
// must then give all those keys in strict order, and the backward chain the same count.
void CdxTree::Verify() const {
  // Every interior entry names its child's greatest entry; leaves chain in order.
  struct Walk {
    const CdxTree& tree;
    std::unordered_set<std::uint32_t> seen;
    std::size_t keys = 0;
    int leafDepth = -1;
    void Visit(std::uint32_t offset, int depth) {
      if (depth > kMaxDepth) tree.Damaged("a árvore é mais profunda que o possível");
      if (!seen.insert(offset).second) tree.Damaged("uma página é alcançada duas vezes");
      const CdxPage& page = tree.file_.Page(offset, tree.layout_);
      for (std::size_t i = 1; i < page.Count(); ++i)
        if (CompareEntry(page.Key(i - 1), page.recnos[i - 1], page.Key(i), page.recnos[i]) >= 0)
          tree.Damaged("chaves fora de ordem na página " + std::to_string(offset));
      if (page.leaf) {
        if (leafDepth >= 0 && leafDepth != depth) tree.Damaged("folhas em profundidades diferentes");
        leafDepth = depth;
        keys += page.Count();
        return;
      }
      if (page.Count() == 0) tree.Damaged("uma página interna não tem chaves");
      // The page is copied because Visit reads other pages while this one's entries are still
      // being used.
      CdxPage copy = page;
      for (std::size_t i = 0; i < copy.Count(); ++i) {
        Visit(copy.children[i], depth + 1);
        const CdxPage& child = tree.file_.Page(copy.children[i], tree.layout_);
        if (child.Count() == 0 || child.Key(child.Count() - 1) != copy.Key(i) ||
            child.recnos.back() != copy.recnos[i])
          tree.Damaged("uma chave interna difere da maior chave da página filha");
      }
    }
  } walk{*this, {}, 0, -1};
  walk.Visit(root_, 0);
  CdxPosition at;
  std::size_t counted = 0;
  std::uint64_t steps = 0;
  std::string previousKey;
  std::uint32_t previousRecno = 0;
  for (bool ok = First(at); ok; ok = Step(at, true, steps)) {
    std::string key(KeyAt(at));
    std::uint32_t recno = RecnoAt(at);
    if (counted > 0 && CompareEntry(previousKey, previousRecno, key, recno) >= 0)
      Damaged("cadeia de folhas fora de ordem");
    previousKey = std::move(key);
    previousRecno = recno;
    ++counted;
  }
  if (counted != walk.keys) Damaged("a cadeia de folhas não contém todas as chaves da árvore");
  std::size_t backward = 0;
  steps = 0;
  // Counting the chain backward from the last entry checks the left links as the forward pass
  // checked the right ones.
  for (bool ok = Last(at); ok; ok = Step(at, false, steps)) ++backward;
  if (backward != counted) Damaged("a cadeia de folhas de trás para frente difere da cadeia de frente para trás");
}

}  // namespace quenlo::platform::db
