/*
 * Opens, creates and updates a compound index file in which a directory tree maps tag names to
 * 1,024-byte tag headers, each naming the root page of that tag's key tree. LoadDirectory builds
 * one CdxTagState per tag, and cursors then walk a tag's tree through CdxTree over the page cache
 * that all tags share in CdxFile. Every update runs BeginUpdate, then Insert/Remove, then Commit
 * or Rollback. Commit writes the root and a bumped counter into each touched header, and readers
 * compare those first 12 header bytes with what they hold to notice other writers. Rollback either
 * aborts the open batch or undoes the last commit, provided no other writer has changed a header
 * since.
 */
#include "platform/db/index/cdx_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/db/binary_file.h"
#include "platform/db/db_error.h"
#include "platform/db/index/cdx_file.h"
#include "platform/db/index/cdx_key.h"
#include "platform/db/index/cdx_tree.h"
#include "platform/db/index/expression.h"

namespace quenlo::platform::db {

// Tag header layout.
namespace {
// A header is 1,024 bytes: fixed fields in the first 512 and the expression pool in the last 512.
// That is why key plus FOR text, each with its terminating zero, must fit in 512 bytes.
constexpr std::uint32_t kHeaderSize = 1024;
constexpr std::size_t kMaxKeyLength = 240;
constexpr std::size_t kMaxTagName = 10;
// Option bits stored at header byte 14; on load only the unique bit is read back.
constexpr std::uint8_t kOptionUnique = 0x01;
constexpr std::uint8_t kOptionFor = 0x08;
constexpr std::uint8_t kOptionCompact = 0x20;
constexpr std::uint8_t kOptionCompound = 0x40;
constexpr std::uint8_t kOptionDirectory = 0x80;

// Little-endian read of `bytes` bytes, highest byte first into the accumulator; bytes {0x00, 0x04}
// with bytes=2 give 0x0400 = 1024.
std::uint32_t Le(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
// Writes low byte first; bits above 8*bytes are dropped, so a 2-byte field keeps only v mod 65536.
void PutLe(unsigned char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
// Four little-endian bytes, the form WriteRaw expects for root and counter fields.
std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  PutLe(reinterpret_cast<unsigned char*>(s.data()), v, 4);
  return s;
}

// Only a-z are raised, so names match case-insensitively for ASCII letters alone; other bytes stay
// as they are.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Cuts at the first zero byte, then drops trailing bytes at or below space; a space-padded
// directory key "CLIENTE   " becomes "CLIENTE".
std::string TrimName(std::string_view raw) {
  std::string name(raw.substr(0, raw.find('\0')));
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.pop_back();
  return name;
}

// A 1,024-byte tag (or directory) header.
std::string EncodeHeader(std::uint32_t root, int keyLength, std::uint8_t options, bool descending,
                         const std::string& keyExpression, const std::string& forExpression) {
  // Zero-filled, so the terminators after both expressions and the change counter at bytes 8-11
  // are zero without being written.
  std::string header(kHeaderSize, '\0');
  auto* h = reinterpret_cast<unsigned char*>(header.data());
  PutLe(h, root, 4);
  PutLe(h + 12, static_cast<std::uint32_t>(keyLength), 2);
  h[14] = options;
  h[15] = 1;  // signature
  PutLe(h + 502, descending ? 1 : 0, 2);
  // Sizes count the terminating zero: for key "NOME", keySize is 5, so the FOR expression starts
  // at pool offset 5 and the key at 0.
  auto keySize = static_cast<std::uint32_t>(keyExpression.size() + 1);
  auto forSize = static_cast<std::uint32_t>(forExpression.size() + 1);
  PutLe(h + 504, keySize, 2);  // where the FOR expression starts in the pool
  PutLe(h + 506, forSize, 2);
  PutLe(h + 508, 0, 2);  // where the key expression starts
  PutLe(h + 510, keySize, 2);
  std::memcpy(h + 512, keyExpression.data(), keyExpression.size());
  std::memcpy(h + 512 + keySize, forExpression.data(), forExpression.size());
  return header;
}

// Applied after UpperAscii, so lowercase letters in a requested name pass this check.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Per-tag runtime state. root and counter mirror the header; the *Before pair is the BeginUpdate
// snapshot restored on failure or rollback; the *Committed pair is what the last Commit wrote,
// compared by Rollback before undoing. compileProblem keeps a tag with a bad expression loadable;
// KeyFor refuses it and Unusable reports it.
struct CdxTagState {
  CdxTagInfo info;
  std::uint32_t header = 0;
  std::uint32_t root = 0;
  std::uint32_t counter = 0;
  CdxTreeLayout layout;
  std::optional<Expression> key, filter;
  std::string compileProblem;
  bool touched = false;  // changed by the open batch
  std::uint32_t rootBefore = 0, counterBefore = 0;
  std::uint32_t rootCommitted = 0, counterCommitted = 0;  // what the last Commit wrote
};

CdxIndex::CdxIndex(std::unique_ptr<CdxFile> file) : file_(std::move(file)) {}
// Only an open batch is rolled back here, so a finished Commit is never undone by destruction;
// errors are swallowed because a destructor must not throw.
CdxIndex::~CdxIndex() {
  if (file_ && file_->InBatch()) {
    try {
      Rollback();
    } catch (...) {
    }
  }
}

const std::string& CdxIndex::Path() const { return file_->Path(); }
const std::vector<CdxTagInfo>& CdxIndex::Tags() const { return tags_; }

// Linear search on the uppercased name; returns -1 when absent, which TagAt rejects.
int CdxIndex::TagNumber(std::string_view name) const {
  std::string wanted = UpperAscii(name);
  for (std::size_t i = 0; i < tags_.size(); ++i)
    if (tags_[i].name == wanted) return static_cast<int>(i);
  return -1;
}

// A const method handing out mutable state: states_ holds pointers, so cursors and refreshes in
// const methods can update root and counter.
CdxTagState& CdxIndex::TagAt(int tag) const {
  if (tag < 0 || static_cast<std::size_t>(tag) >= states_.size())
    throw DbError("Índice " + Path() + " não tem a tag número " + std::to_string(tag));
  return *states_[static_cast<std::size_t>(tag)];
}

// LoadDirectory throws on a malformed file; the unique_ptr then frees the half-built index.
std::unique_ptr<CdxIndex> CdxIndex::Open(const std::string& path, bool writable) {
  std::unique_ptr<CdxIndex> index(new CdxIndex(std::make_unique<CdxFile>(path, writable)));
  index->LoadDirectory();
  return index;
}

void CdxIndex::LoadDirectory() {
  const std::string& path = Path();
  std::uint64_t size = file_->Size();
  // The smallest valid file is the directory header plus its root page.
  if (size < kHeaderSize + kCdxPageSize)
    throw DbError("Índice " + path + " curto demais (" + std::to_string(size) + " bytes) para um arquivo CDX");
  unsigned char header[kHeaderSize];
  file_->ReadRaw(0, header, kHeaderSize);
  // Directory keys are tag names padded with spaces, hence the space pad byte.
  CdxTreeLayout directory{static_cast<int>(Le(header + 12, 2)), ' ', "Índice " + path + ", diretório de tags"};
  if (directory.keyLength < 1 || static_cast<std::size_t>(directory.keyLength) > kMaxKeyLength)
    throw DbError(directory.where + ": tamanho de chave inválido " + std::to_string(directory.keyLength));
  std::uint32_t directoryRoot = Le(header, 4);
  // The free list head is read before any tree is walked.
  file_->LoadFreeListHead();
  CdxTree tree(*file_, directory, directoryRoot);
  CdxPosition at;
  std::uint64_t steps = 0;
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  // Walks the directory in key order; each entry's record field holds a tag header offset, not a
  // record number.
  for (bool ok = tree.First(at); ok; ok = tree.Step(at, true, steps))
    entries.emplace_back(TrimName(tree.KeyAt(at)), tree.RecnoAt(at));
  // Tags are numbered in the order their headers were written.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  // Records accepted offsets so that two names pointing at one header are rejected.
  std::set<std::uint32_t> headers;
  for (const auto& [name, offset] : entries) {
    auto state = std::make_unique<CdxTagState>();
    state->info.name = UpperAscii(name);
    std::string where = "Índice " + path + ", tag " + state->info.name;
    // The header must be page-aligned, lie past the directory header and fit wholly in the file;
    // the 64-bit addition keeps an offset near 2^32 from wrapping past the size check.
    if (offset % kCdxPageSize != 0 || offset < kHeaderSize || offset + std::uint64_t{kHeaderSize} > size ||
        !headers.insert(offset).second)
      throw DbError(where + ": a posição do cabeçalho da tag " + std::to_string(offset) + " não é válida");
    unsigned char tag[kHeaderSize];
    file_->ReadRaw(offset, tag, kHeaderSize);
    state->header = offset;
    state->root = Le(tag, 4);
    // The change counter at bytes 8-11, compared by Refresh to detect other writers.
    state->counter = Le(tag + 8, 4);
    int keyLength = static_cast<int>(Le(tag + 12, 2));
    if (keyLength < 1 || static_cast<std::size_t>(keyLength) > kMaxKeyLength)
      throw DbError(where + ": tamanho de chave inválido " + std::to_string(keyLength));
    std::uint8_t options = tag[14];
    state->info.keyLength = keyLength;
    state->info.unique = (options & kOptionUnique) != 0;
    state->info.descending = Le(tag + 502, 2) != 0;
    // Reads a (position, length) pair from the fixed area, checks it stays inside the 512-byte
    // pool and returns the text up to its first zero; both values are at most 65535, so the sum
    // cannot overflow.
    auto poolText = [&](int posAt, int lengthAt) {
      std::uint32_t pos = Le(tag + posAt, 2), length = Le(tag + lengthAt, 2);
      if (pos + length > 512) throw DbError(where + ": a expressão está fora do cabeçalho da tag");
      std::string text(reinterpret_cast<const char*>(tag + 512 + pos), length);
      return text.substr(0, text.find('\0'));
    };
    state->info.keyExpression = poolText(508, 510);
    state->info.forExpression = poolText(504, 506);
    // A compile failure is kept rather than thrown, so the other tags still open.
    try {
      state->key = Expression::Compile(state->info.keyExpression);
      state->filter = Expression::Compile(state->info.forExpression);
    } catch (const DbError& error) {
      state->compileProblem = error.what();
    }
    // Every tag loads as a character key; Create and Unusable later correct this from the field
    // types.
    state->info.characterKey = true;
    state->layout = CdxTreeLayout{keyLength, CdxPadByte(true), where};
    tags_.push_back(state->info);
    states_.push_back(std::move(state));
  }
}

std::unique_ptr<CdxIndex> CdxIndex::Create(const std::string& path, const std::vector<CdxTagDefinition>& tags,
                                           const std::vector<FieldInfo>& fields) {
  // Everything is checked before the file is touched.
  struct Planned {
    CdxTagDefinition definition;
    int keyLength;
    bool characterKey;
  };
  // Each tag is validated and sized first; any bad definition throws before a byte is written.
  std::vector<Planned> planned;
  std::set<std::string> names;
  for (const CdxTagDefinition& definition : tags) {
    std::string name = UpperAscii(definition.name);
    std::string where = "Índice " + path + ", tag " + name;
    // Names are 1 to 10 of A-Z, 0-9 or '_' after uppercasing, matching the 10-byte directory key.
    if (name.empty() || name.size() > kMaxTagName || !std::all_of(name.begin(), name.end(), IsNameChar))
      throw DbError(where + ": o nome de uma tag precisa de 1 a 10 letras, dígitos ou '_'");
    if (!names.insert(name).second) throw DbError(where + ": o nome da tag está repetido");
    Expression key = Expression::Compile(definition.keyExpression);
    ExpressionShape shape = key.Shape(fields);
    if (!shape.problem.empty())
      throw DbError(where + ": a chave \"" + definition.keyExpression + "\" não pode ser avaliada: " + shape.problem);
    Expression filter = Expression::Compile(definition.forExpression);
    if (!filter.Empty()) {
      ExpressionShape filterShape = filter.Shape(fields);
      if (!filterShape.problem.empty() || filterShape.kind != XValue::Kind::Logical)
        throw DbError(where + ": o filtro \"" + definition.forExpression + "\" não pode ser avaliado: " +
                      (filterShape.problem.empty() ? "não é lógico" : filterShape.problem));
    }
    // Logical keys are stored as character keys; every other kind gets the fixed
    // kNumericKeyLength.
    bool character = shape.kind == XValue::Kind::Character || shape.kind == XValue::Kind::Logical;
    int keyLength = character ? shape.width : kNumericKeyLength;
    if (keyLength < 1 || static_cast<std::size_t>(keyLength) > kMaxKeyLength)
      throw DbError(where + ": o tamanho de chave " + std::to_string(keyLength) + " está fora de 1 a 240");
    // The +2 is the two terminating zeros; key text of 300 bytes with FOR text of 211 gives 513
    // and is rejected.
    if (definition.keyExpression.size() + definition.forExpression.size() + 2 > 512)
      throw DbError(where + ": as expressões são longas demais");
    Planned p{definition, keyLength, character};
    p.definition.name = name;
    planned.push_back(std::move(p));
  }

  // Layout: directory header and root, then each tag's header and root.
  std::string image(kHeaderSize + kCdxPageSize, '\0');
  std::vector<std::pair<std::string, std::uint32_t>> directoryEntries;
  for (const Planned& p : planned) {
    // Each header starts at the current image end, so the first lands at 1,024 plus one page, and
    // its empty root page follows at header + 1,024.
    auto header = static_cast<std::uint32_t>(image.size());
    std::uint32_t root = header + kHeaderSize;
    std::uint8_t options = kOptionCompact | kOptionCompound | (p.definition.unique ? kOptionUnique : 0) |
                           (p.definition.forExpression.empty() ? 0 : kOptionFor);
    image += EncodeHeader(root, p.keyLength, options, p.definition.descending, p.definition.keyExpression,
                          p.definition.forExpression);
    std::string page(kCdxPageSize, '\0');
    CdxPage empty;
    empty.root = true;
    empty.keyLength = p.keyLength;
    EncodeCdxPage(empty, CdxPadByte(p.characterKey), reinterpret_cast<unsigned char*>(page.data()));
    image += page;
    // Directory keys are the name padded with spaces to 10 bytes.
    std::string key = p.definition.name;
    key.resize(kMaxTagName, ' ');
    directoryEntries.emplace_back(key, header);
  }
  // Sorted by name for the tree; header offsets stay in definition order, which LoadDirectory uses
  // for tag numbers.
  std::sort(directoryEntries.begin(), directoryEntries.end());
  // The directory's own header: root right after it, 10-byte keys and no expressions.
  std::string directoryHeader =
      EncodeHeader(kHeaderSize, static_cast<int>(kMaxTagName),
                   kOptionCompact | kOptionCompound | kOptionDirectory, false, "", "");
  image.replace(0, kHeaderSize, directoryHeader);
  CdxPage directoryRoot;
  directoryRoot.root = true;
  directoryRoot.keyLength = static_cast<int>(kMaxTagName);
  // Appending at Count() keeps the sorted entries in key order within the single root page.
  for (const auto& [key, header] : directoryEntries)
    directoryRoot.InsertEntry(directoryRoot.Count(), key, header);
  // All directory entries must fit in that one root page.
  if (!CdxPageFits(directoryRoot, ' ')) throw DbError("Índice " + path + ": tags demais");
  EncodeCdxPage(directoryRoot, ' ', reinterpret_cast<unsigned char*>(image.data()) + kHeaderSize);

  // Written beside the target and renamed over it, so a failed write leaves
  // any previous file as it was.
  std::string temporary = path + ".tmp";
  try {
    BinaryFile file(temporary, BinaryFile::Mode::Create);
    // Emptied first so the file holds exactly the image even if a file with that name already
    // existed.
    file.Truncate(0);
    file.WriteAt(0, image.data(), image.size());
    // Flushed before the rename, so the renamed file already holds the full image.
    file.Sync();
  } catch (const DbError&) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw DbError("Índice " + path + " não pôde ser criado: " + error.message());
  }
  // Open marks every tag as a character key; this loop restores the planned key type and pad byte.
  std::unique_ptr<CdxIndex> index = Open(path, true);
  for (std::size_t i = 0; i < planned.size(); ++i) {
    int number = index->TagNumber(planned[i].definition.name);
    CdxTagState& state = index->TagAt(number);
    state.info.characterKey = planned[i].characterKey;
    state.layout.pad = CdxPadByte(planned[i].characterKey);
    index->tags_[static_cast<std::size_t>(number)].characterKey = planned[i].characterKey;
  }
  // Pages decoded during Open used the pad byte from before this correction.
  index->file_->DropCache();
  return index;
}

// Checks each tag against the table's fields and returns (name, expression, problem) triples, one
// at most per tag. As a side effect it corrects the key type and pad byte and drops the cache,
// since pages decoded with the other pad byte would be wrong.
std::vector<std::tuple<std::string, std::string, std::string>> CdxIndex::Unusable(
    const std::vector<FieldInfo>& fields) const {
  std::vector<std::tuple<std::string, std::string, std::string>> problems;
  for (std::size_t i = 0; i < states_.size(); ++i) {
    CdxTagState& state = *states_[i];
    const std::string& name = state.info.name;
    if (!state.compileProblem.empty()) {
      problems.emplace_back(name, state.info.keyExpression, state.compileProblem);
      continue;
    }
    ExpressionShape shape = state.key->Shape(fields);
    if (!shape.problem.empty()) {
      problems.emplace_back(name, state.info.keyExpression, shape.problem);
      continue;
    }
    if (!state.filter->Empty()) {
      ExpressionShape filter = state.filter->Shape(fields);
      if (!filter.problem.empty() || filter.kind != XValue::Kind::Logical) {
        problems.emplace_back(name, state.info.forExpression,
                              filter.problem.empty() ? "o filtro não é lógico" : filter.problem);
        continue;
      }
    }
    bool character = shape.kind == XValue::Kind::Character || shape.kind == XValue::Kind::Logical;
    // A numeric or date key must be exactly kNumericKeyLength bytes long.
    if (!character && state.info.keyLength != kNumericKeyLength) {
      problems.emplace_back(name, state.info.keyExpression,
                            "uma chave numérica ou de data precisa de 8 bytes, a tag tem " +
                                std::to_string(state.info.keyLength));
      continue;
    }
    if (character != state.info.characterKey) {
      state.info.characterKey = character;
      state.layout.pad = CdxPadByte(character);
      const_cast<CdxIndex*>(this)->tags_[i].characterKey = character;
      file_->DropCache();
    }
  }
  return problems;
}

// nullopt means the FOR filter rejected the record, and Rebuild leaves that record out of the tag.
std::optional<std::string> CdxIndex::KeyFor(int tag, const RecordView& r) const {
  CdxTagState& state = TagAt(tag);
  if (!state.compileProblem.empty()) throw DbError(state.layout.where + ": " + state.compileProblem);
  if (!state.filter->EvaluateLogical(r)) return std::nullopt;
  XValue value = state.key->Evaluate(r);
  return KeyFromValue(value, state.info.characterKey, state.info.keyLength);
}

// A character value is cut to the key length but not padded, so SeekFirst can use it as a prefix;
// other values are encoded by KeyFromValue.
std::string CdxIndex::SearchKey(int tag, const XValue& value) const {
  CdxTagState& state = TagAt(tag);
  if (state.info.characterKey && value.kind == XValue::Kind::Character)
    return value.text.substr(0, static_cast<std::size_t>(state.info.keyLength));
  return KeyFromValue(value, state.info.characterKey, state.info.keyLength);
}

// Skipped inside a batch, because the cache then holds this writer's own uncommitted pages.
// Otherwise the cache is trimmed, and any difference in root or counter triggers RefreshAll.
void CdxIndex::Refresh(CdxTagState& state) const {
  if (file_->InBatch()) return;
  file_->TrimCache();
  unsigned char header[12];
  file_->ReadRaw(state.header, header, sizeof header);
  if (Le(header, 4) != state.root || Le(header + 8, 4) != state.counter) RefreshAll();
}

// All headers are re-read because every tag shares one page cache; the cache is dropped only when
// some tag changed, but the free list head is reloaded every time.
void CdxIndex::RefreshAll() const {
  // Another writer changed a tag: nothing cached can be trusted.
  bool changed = false;
  for (auto& other : states_) {
    unsigned char h[12];
    file_->ReadRaw(other->header, h, sizeof h);
    changed = changed || Le(h, 4) != other->root || Le(h + 8, 4) != other->counter;
    other->root = Le(h, 4);
    other->counter = Le(h + 8, 4);
  }
  if (changed) file_->DropCache();
  file_->LoadFreeListHead();
}

// Leaves the cursor invalid when there is no position or the key no longer starts with the prefix,
// which ends a prefix scan. The generation is stored so Next can detect changed pages.
void CdxIndex::LoadCursor(Cursor& cursor, bool ok, const CdxPosition& at) const {
  cursor.valid_ = false;
  if (!ok) return;
  CdxTagState& state = TagAt(cursor.tag_);
  CdxTree tree(*file_, state.layout, state.root);
  std::string_view key = tree.KeyAt(at);
  if (!cursor.prefix_.empty() && key.substr(0, cursor.prefix_.size()) != cursor.prefix_) return;
  cursor.valid_ = true;
  cursor.page_ = at.page;
  cursor.position_ = static_cast<int>(at.index);
  cursor.key_ = std::string(key);
  cursor.recno_ = tree.RecnoAt(at);
  cursor.generation_ = file_->Generation();
}

// Exact keys are padded with the pad byte to full length; prefixes are only cut to the key length
// and compare on their own n bytes. A descending tag moves backward, so it starts from the last
// key whose first n bytes are at or below wanted.
CdxIndex::Cursor CdxIndex::SeekFirst(int tag, std::string_view keyOrPrefix, bool prefix) const {
  CdxTagState& state = TagAt(tag);
  Refresh(state);
  Cursor cursor;
  cursor.index_ = this;
  cursor.tag_ = tag;
  cursor.backward_ = state.info.descending;
  auto length = static_cast<std::size_t>(state.info.keyLength);
  std::string wanted(keyOrPrefix.substr(0, length));
  if (!prefix) wanted.resize(length, state.layout.pad);
  if (prefix) cursor.prefix_ = wanted;
  std::size_t n = wanted.size();
  CdxTree tree(*file_, state.layout, state.root);
  CdxPosition at;
  bool ok;
  if (!cursor.backward_) {
    ok = tree.LowerBound([&](std::string_view k, std::uint32_t) { return k.substr(0, n) < wanted; }, at);
  } else {
    ok = tree.LastBefore([&](std::string_view k, std::uint32_t) { return k.substr(0, n) <= wanted; }, at);
  }
  LoadCursor(cursor, ok, at);
  return cursor;
}

CdxIndex::Cursor CdxIndex::First(int tag) const {
  CdxTagState& state = TagAt(tag);
  Refresh(state);
  Cursor cursor;
  cursor.index_ = this;
  cursor.tag_ = tag;
  cursor.backward_ = state.info.descending;
  CdxTree tree(*file_, state.layout, state.root);
  CdxPosition at;
  // A descending tag starts at the tree's last entry.
  bool ok = cursor.backward_ ? tree.Last(at) : tree.First(at);
  LoadCursor(cursor, ok, at);
  return cursor;
}

// If the generation is unchanged, the cursor steps from its stored page and slot. Otherwise it
// searches again by (key, recno), which orders equal keys by record number: going forward it skips
// every pair up to and including the current one. LoadCursor then reapplies the prefix check.
void CdxIndex::Cursor::Next() {
  if (!valid_) return;
  const CdxIndex& index = *index_;
  CdxTagState& state = index.TagAt(tag_);
  CdxTree tree(*index.file_, state.layout, state.root);
  CdxPosition at{page_, static_cast<std::size_t>(position_)};
  bool ok;
  if (generation_ != index.file_->Generation()) {
    // The pages changed under the cursor: find the entry after the current one again.
    index.Refresh(state);
    std::string key = key_;
    std::uint32_t recno = recno_;
    auto before = [&](std::string_view k, std::uint32_t r) {
      int c = k.compare(key);
      return c < 0 || (c == 0 && (backward_ ? r < recno : r <= recno));
    };
    ok = backward_ ? tree.LastBefore(before, at) : tree.LowerBound(before, at);
  } else {
    ok = tree.Step(at, !backward_, steps_);
  }
  index.LoadCursor(*this, ok, at);
}

// Refresh runs under the lock so the batch starts from other writers' last commits; if refresh or
// Begin fails, the lock is released.
void CdxIndex::BeginUpdate() {
  if (!file_->Writable()) throw DbError("Índice " + Path() + " aberto somente para leitura");
  if (file_->InBatch()) throw DbError("Índice " + Path() + ": já há uma atualização em andamento");
  file_->LockForUpdate();
  try {
    RefreshAll();
    file_->Begin();
  } catch (...) {
    file_->UnlockForUpdate();
    throw;
  }
  // Snapshot that Commit failure and Rollback restore.
  for (auto& state : states_) {
    state->touched = false;
    state->rootBefore = state->root;
    state->counterBefore = state->counter;
  }
}

bool CdxIndex::InUpdate() const { return file_->InBatch(); }

// Keys must be exactly the tag's key length, and record 0 is refused; touched makes Commit rewrite
// this tag's header.
void CdxIndex::Insert(int tag, std::string_view key, std::uint32_t recno) {
  CdxTagState& state = TagAt(tag);
  if (!file_->InBatch()) throw DbError(state.layout.where + ": inclusão fora de uma atualização");
  if (key.size() != static_cast<std::size_t>(state.info.keyLength))
    throw DbError(state.layout.where + ": chave de " + std::to_string(key.size()) + " bytes para um tamanho de chave " +
                  std::to_string(state.info.keyLength));
  if (recno == 0) throw DbError(state.layout.where + ": registro número 0");
  CdxTree(*file_, state.layout, state.root).Insert(key, recno, state.info.unique);
  state.touched = true;
}

void CdxIndex::Remove(int tag, std::string_view key, std::uint32_t recno) {
  CdxTagState& state = TagAt(tag);
  if (!file_->InBatch()) throw DbError(state.layout.where + ": exclusão fora de uma atualização");
  if (key.size() != static_cast<std::size_t>(state.info.keyLength))
    throw DbError(state.layout.where + ": chave de " + std::to_string(key.size()) + " bytes para um tamanho de chave " +
                  std::to_string(state.info.keyLength));
  // Only an actual removal marks the tag, so removing an absent key leaves its header and counter
  // alone.
  if (CdxTree(*file_, state.layout, state.root).Remove(key, recno)) state.touched = true;
}

// The counter is bumped even when the root is unchanged, so readers notice the change. These
// writes join the batch and reach the file only in CdxFile::Commit.
void CdxIndex::WriteTagHeaders() {
  for (auto& state : states_) {
    if (!state->touched) continue;
    ++state->counter;
    file_->WriteRaw(state->header, Le32(state->root));
    file_->WriteRaw(state->header + 8, Le32(state->counter));
  }
}

// On any failure the counter already bumped by WriteTagHeaders is reverted, the batch is aborted
// if still open, the lock is released and the error is rethrown.
void CdxIndex::Commit(UndoJournal* journal) {
  if (!file_->InBatch()) throw DbError("Índice " + Path() + ": nenhuma atualização em andamento");
  try {
    WriteTagHeaders();
    file_->Commit(journal);
  } catch (...) {
    for (auto& state : states_) {
      state->root = state->rootBefore;
      state->counter = state->counterBefore;
      state->touched = false;
    }
    if (file_->InBatch()) file_->Abort();
    file_->UnlockForUpdate();
    throw;
  }
  // Kept so Rollback can check that nobody committed after this.
  for (auto& state : states_) {
    state->rootCommitted = state->root;
    state->counterCommitted = state->counter;
  }
  file_->UnlockForUpdate();
}

// Three cases: abort an open batch, undo the last commit under the lock, or do nothing when there
// is nothing to undo.
void CdxIndex::Rollback() {
  if (file_->InBatch()) {
    file_->Abort();
    file_->UnlockForUpdate();
  } else if (file_->CanUndo()) {
    file_->LockForUpdate();
    try {
      // Undoing over another writer's later change would lose it.
      for (auto& state : states_) {
        unsigned char h[12];
        file_->ReadRaw(state->header, h, sizeof h);
        // Any header differing from what this index last committed blocks the undo.
        if (Le(h, 4) != state->rootCommitted || Le(h + 8, 4) != state->counterCommitted)
          throw DbError(state->layout.where + ": alterado por outro usuário; a atualização não pode ser desfeita");
      }
      file_->UndoLastCommit();
    } catch (...) {
      file_->UnlockForUpdate();
      throw;
    }
    file_->UnlockForUpdate();
  } else {
    return;
  }
  for (auto& state : states_) {
    state->root = state->rootBefore;
    state->counter = state->counterBefore;
    state->touched = false;
  }
}

// Evaluates every record 1..count before BeginUpdate, so a failing key expression throws before
// the lock is taken. Each tag's pairs are sorted by key and then record number. Unique tags keep
// the lowest record number per key. All trees are rebuilt in one batch, committed without a
// journal.
void CdxIndex::Rebuild(std::uint32_t count,
                       const std::function<const RecordView&(std::uint32_t recno)>& recordAt) {
  std::vector<std::vector<std::pair<std::string, std::uint32_t>>> keys(states_.size());
  for (std::uint32_t recno = 1; recno <= count; ++recno) {
    const RecordView& record = recordAt(recno);
    for (std::size_t t = 0; t < states_.size(); ++t) {
      auto key = KeyFor(static_cast<int>(t), record);
      if (key) keys[t].emplace_back(std::move(*key), recno);
    }
  }
  for (std::size_t t = 0; t < states_.size(); ++t) {
    auto& list = keys[t];
    std::stable_sort(list.begin(), list.end());
    if (states_[t]->info.unique)
      list.erase(std::unique(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 list.end());
  }
  BeginUpdate();
  try {
    for (std::size_t t = 0; t < states_.size(); ++t) {
      CdxTagState& state = *states_[t];
      CdxTree(*file_, state.layout, state.root).Build(keys[t]);
      state.touched = true;
    }
  } catch (...) {
    Rollback();
    throw;
  }
  Commit();
}

// Refreshes first so the count reflects the committed tree.
int CdxIndex::Levels(int tag) const {
  CdxTagState& state = TagAt(tag);
  Refresh(state);
  return CdxTree(*file_, state.layout, state.root).Levels();
}

// Each tag is refreshed before its tree structure is checked.
void CdxIndex::Verify() const {
  for (auto& state : states_) {
    Refresh(*state);
    CdxTree(*file_, state->layout, state->root).Verify();
  }
}

// Every record number must be in 1..recordCount. The key count must equal the record count only
// for tags with no filter and no uniqueness, because those two may legitimately hold fewer keys.
void CdxIndex::VerifyAgainst(std::uint32_t recordCount) const {
  for (std::size_t t = 0; t < states_.size(); ++t) {
    const CdxTagState& state = *states_[t];
    std::uint64_t keys = 0;
    for (Cursor c = First(static_cast<int>(t)); c.Valid(); c.Next()) {
      ++keys;
      if (c.Recno() < 1 || c.Recno() > recordCount)
        throw DbError(state.layout.where + ": uma chave aponta para o registro " + std::to_string(c.Recno()) +
                      ", mas a tabela tem " + std::to_string(recordCount) + " registros");
    }
    if (state.info.forExpression.empty() && !state.info.unique && keys != recordCount)
      throw DbError(state.layout.where + ": a tag tem " + std::to_string(keys) + " chaves para " +
                    std::to_string(recordCount) + " registros");
  }
}

}  // namespace quenlo::platform::db
