/*
 * Converts between 512-byte index pages and decoded CdxPage values. An interior page has a 12-byte
 * header followed by fixed entries, each holding key bytes, a big-endian record number and a
 * big-endian child offset. A leaf has a 24-byte header, then fixed-width bit-packed entries
 * (record number, duplicate count, trailing count) that grow forward, while the stored key bytes
 * grow backward from the page end. Each leaf key drops the prefix it shares with the previous key
 * and its trailing pad bytes. CdxPageFits and the leaf accounting helpers follow the encoder's
 * layout rules, so callers can split a page before EncodeCdxPage would raise.
 */
#include "platform/db/index/cdx_page.h"

#include <algorithm>
#include <cstring>

#include "platform/db/db_error.h"

namespace quenlo::platform::db {
namespace {

constexpr std::size_t kInteriorHeader = 12;
constexpr std::size_t kLeafHeader = 24;
// 512 bytes minus the 24-byte leaf header leaves 488 bytes, shared by the entries and the stored
// key bytes.
constexpr std::size_t kLeafSpace = kCdxPageSize - kLeafHeader;  // 488

// Reads a little-endian value of 1 to 4 bytes. The page header fields use this order, while
// interior entries use big-endian (ReadBe32).
std::uint32_t ReadLe(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
std::uint32_t ReadBe32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
void WriteLe(unsigned char* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void WriteBe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Counts significant bits: 0 gives 0, 5 gives 3, 10 gives 4.
int BitsFor(std::uint64_t value) {
  int bits = 0;
  while (value >> bits) ++bits;
  return bits;
}

// Leaf layout parameters for a set of entries.
struct LeafLayout {
  int recnoBits, countBits, bytesPerEntry;
};

// Worked: key length 10 needs 4 bits per count, and maxRecno 1000 needs 10 bits. That makes 18
// bits, so 3 bytes per entry, and the record field widens to 24-8=16 bits, capped at 32. Entries
// are never under 3 bytes, and the record field gets at least one bit even when every record
// number is 0.
LeafLayout LayoutForMax(int keyLength, std::uint32_t maxRecno) {
  int countBits = BitsFor(static_cast<std::uint64_t>(keyLength));
  int needed = std::max(BitsFor(maxRecno), 1) + 2 * countBits;
  int bytes = std::max(3, (needed + 7) / 8);
  int recnoBits = std::min(bytes * 8 - 2 * countBits, 32);
  return {recnoBits, countBits, bytes};
}

// The width is set by the page's greatest record number, so adding one large record number can
// widen every entry of the page.
LeafLayout LayoutFor(const CdxPage& page) {
  std::uint32_t maxRecno = 0;
  for (std::uint32_t r : page.recnos) maxRecno = std::max(maxRecno, r);
  return LayoutForMax(page.keyLength, maxRecno);
}

struct Compression {
  std::vector<int> duplicate, trailing;
  std::size_t keyBytes = 0;
};

// For each key it counts the trailing pad bytes and the leading bytes shared with the previous
// key. Worked: with length 6, previous "ABCD  " and key "ABXY  ", trail is 2 and dup is 2, so only
// "XY" (2 bytes) is stored.
Compression Compress(const CdxPage& page, char pad) {
  Compression c;
  auto length = static_cast<std::size_t>(page.keyLength);
  std::string_view previous;
  for (std::size_t i = 0; i < page.Count(); ++i) {
    std::string_view key = page.Key(i);
    std::size_t trail = 0;
    while (trail < length && key[length - 1 - trail] == pad) ++trail;
    std::size_t dup = 0;
    if (i > 0)
      while (dup < length - trail && key[dup] == previous[dup]) ++dup;
    c.duplicate.push_back(static_cast<int>(dup));
    c.trailing.push_back(static_cast<int>(trail));
    c.keyBytes += length - dup - trail;
    previous = key;
  }
  return c;
}

}  // namespace

void CdxPage::InsertEntry(std::size_t at, std::string_view key, std::uint32_t recno, std::uint32_t child) {
  // keys is one flat string with entry i at i*keyLength, so the key must be exactly keyLength
  // bytes or every later entry's offset shifts.
  keys.insert(at * static_cast<std::size_t>(keyLength), key);
  recnos.insert(recnos.begin() + static_cast<std::ptrdiff_t>(at), recno);
  if (!leaf) children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
}

void CdxPage::EraseEntry(std::size_t at) {
  keys.erase(at * static_cast<std::size_t>(keyLength), static_cast<std::size_t>(keyLength));
  recnos.erase(recnos.begin() + static_cast<std::ptrdiff_t>(at));
  if (!leaf) children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
}

void CdxPage::MoveTail(std::size_t from, CdxPage& other) {
  auto length = static_cast<std::size_t>(keyLength);
  // Entries keep their order: other receives them after its own, and a leaf's empty children
  // vector is left alone.
  other.keys.append(keys, from * length, std::string::npos);
  keys.resize(from * length);
  other.recnos.insert(other.recnos.end(), recnos.begin() + static_cast<std::ptrdiff_t>(from), recnos.end());
  recnos.resize(from);
  if (!leaf) {
    other.children.insert(other.children.end(), children.begin() + static_cast<std::ptrdiff_t>(from),
                          children.end());
    children.resize(from);
  }
}

// Applies the encoder's entry-width rule to one prospective maximum, so a page built entry by
// entry can be sized without encoding it.
std::size_t CdxLeafEntryBytes(int keyLength, std::uint32_t maxRecno) {
  return static_cast<std::size_t>(LayoutForMax(keyLength, maxRecno).bytesPerEntry);
}

// Gives the same per-key result as Compress. An empty previous means the first key of a page,
// which shares no prefix.
std::size_t CdxStoredKeyBytes(std::string_view key, std::string_view previous, char pad) {
  std::size_t length = key.size();
  std::size_t trail = 0;
  while (trail < length && key[length - 1 - trail] == pad) ++trail;
  std::size_t dup = 0;
  if (!previous.empty())
    while (dup < length - trail && key[dup] == previous[dup]) ++dup;
  return length - dup - trail;
}

std::size_t CdxInteriorCapacity(int keyLength) {
  // Each interior entry is the key plus a 4-byte record number and a 4-byte child offset. Worked:
  // key length 10 gives (512-12)/18 = 27 entries.
  return (kCdxPageSize - kInteriorHeader) / (static_cast<std::size_t>(keyLength) + 8);
}

bool CdxPageFits(const CdxPage& page, char pad) {
  if (!page.leaf) return page.Count() <= CdxInteriorCapacity(page.keyLength);
  LeafLayout layout = LayoutFor(page);
  Compression c = Compress(page, pad);
  // A leaf fits when its fixed entries plus its stored key bytes fit in the 488 bytes after the
  // header.
  return page.Count() * static_cast<std::size_t>(layout.bytesPerEntry) + c.keyBytes <= kLeafSpace;
}

CdxPage DecodeCdxPage(const unsigned char* bytes, int keyLength, char pad, const std::string& where) {
  // where names the file and tag, so every failure below raises DbError naming them.
  auto fail = [&](const std::string& what) -> void { throw DbError(where + ": " + what); };
  CdxPage page;
  page.keyLength = keyLength;
  std::uint32_t attributes = ReadLe(bytes, 2);
  // Bit 1 marks the root and bit 2 a leaf, so any value above 3 is rejected.
  if (attributes > 3) fail("uma página tem atributos desconhecidos " + std::to_string(attributes));
  page.root = (attributes & 1) != 0;
  page.leaf = (attributes & 2) != 0;
  std::size_t count = ReadLe(bytes + 2, 2);
  page.left = ReadLe(bytes + 4, 4);
  page.right = ReadLe(bytes + 8, 4);
  auto length = static_cast<std::size_t>(keyLength);
  page.keys.reserve(count * length);
  page.recnos.reserve(count);
  if (!page.leaf) {
    // The count is checked against capacity before any entry is read, so reads stay inside the 512
    // bytes.
    if (count > CdxInteriorCapacity(keyLength)) fail("uma página interna declara " + std::to_string(count) + " chaves");
    page.children.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* entry = bytes + kInteriorHeader + i * (length + 8);
      page.keys.append(reinterpret_cast<const char*>(entry), length);
      page.recnos.push_back(ReadBe32(entry + length));
      page.children.push_back(ReadBe32(entry + length + 4));
    }
    return page;
  }
  // Bytes 20 to 23 hold the record, duplicate and trailing bit widths and the entry size.
  // Validating them keeps each entry within 8 bytes, so it fits one 64-bit value, and keeps the
  // three fields inside it.
  int recnoBits = bytes[20], dupBits = bytes[21], trailBits = bytes[22], perEntry = bytes[23];
  if (perEntry < 1 || perEntry > 8 || recnoBits > 32 || dupBits > 16 || trailBits > 16 ||
      recnoBits + dupBits + trailBits > perEntry * 8)
    fail("uma página folha tem larguras de bits inválidas");
  // The declared entries alone must fit in the leaf space before any of them is read.
  if (count * static_cast<std::size_t>(perEntry) > kLeafSpace)
    fail("uma página folha declara " + std::to_string(count) + " chaves");
  std::size_t keyEnd = kCdxPageSize;
  std::size_t entriesEnd = kLeafHeader + count * static_cast<std::size_t>(perEntry);
  // previous starts as pad bytes, so a duplicate count on the first key copies pads instead of
  // reading past a string.
  std::string previous(length, pad);
  // A 64-bit shift would be undefined, so a full width gets an all-ones mask instead.
  auto mask = [](int bits) { return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1; };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t value = 0;
    const unsigned char* entry = bytes + kLeafHeader + i * static_cast<std::size_t>(perEntry);
    for (int b = perEntry - 1; b >= 0; --b) value = (value << 8) | entry[b];
    auto recno = static_cast<std::uint32_t>(value & mask(recnoBits));
    auto dup = static_cast<std::size_t>((value >> recnoBits) & mask(dupBits));
    auto trail = static_cast<std::size_t>((value >> (recnoBits + dupBits)) & mask(trailBits));
    if (dup + trail > length) fail("as contagens de uma chave excedem o tamanho da chave");
    std::size_t stored = length - dup - trail;
    // Key bytes are taken backward from the page end and must not reach down into the entry area.
    if (keyEnd < entriesEnd + stored) fail("as chaves de uma página folha sobrepõem suas entradas");
    keyEnd -= stored;
    // The key is rebuilt from the previous key's prefix, then the stored bytes, then the dropped
    // pad bytes.
    std::string key = previous.substr(0, dup);
    key.append(reinterpret_cast<const char*>(bytes + keyEnd), stored);
    key.append(trail, pad);
    page.keys += key;
    page.recnos.push_back(recno);
    previous = std::move(key);
  }
  return page;
}

void EncodeCdxPage(const CdxPage& page, char pad, unsigned char* bytes) {
  // The page is zeroed first, so unused space and unset header bytes are written as zeros.
  std::memset(bytes, 0, kCdxPageSize);
  WriteLe(bytes, (page.root ? 1u : 0u) | (page.leaf ? 2u : 0u), 2);
  WriteLe(bytes + 2, page.Count(), 2);
  WriteLe(bytes + 4, page.left, 4);
  WriteLe(bytes + 8, page.right, 4);
  auto length = static_cast<std::size_t>(page.keyLength);
  if (!page.leaf) {
    if (page.Count() > CdxInteriorCapacity(page.keyLength)) throw DbError("Estouro de página de índice");
    for (std::size_t i = 0; i < page.Count(); ++i) {
      unsigned char* entry = bytes + kInteriorHeader + i * (length + 8);
      std::memcpy(entry, page.Key(i).data(), length);
      WriteBe32(entry + length, page.recnos[i]);
      WriteBe32(entry + length + 4, page.children[i]);
    }
    return;
  }
  LeafLayout layout = LayoutFor(page);
  Compression c = Compress(page, pad);
  std::size_t used = page.Count() * static_cast<std::size_t>(layout.bytesPerEntry) + c.keyBytes;
  if (used > kLeafSpace) throw DbError("Estouro de página de índice");
  // Bytes 12 and 13 hold the free space left. Bytes 14 to 17 hold the record mask, and 18 and 19
  // the duplicate and trailing masks, which share one width.
  WriteLe(bytes + 12, kLeafSpace - used, 2);
  // A 32-bit width would make 1u<<32 undefined, so all ones is written directly.
  WriteLe(bytes + 14, layout.recnoBits >= 32 ? 0xFFFFFFFFu : (1u << layout.recnoBits) - 1, 4);
  bytes[18] = static_cast<unsigned char>((1u << layout.countBits) - 1);
  bytes[19] = bytes[18];
  bytes[20] = static_cast<unsigned char>(layout.recnoBits);
  bytes[21] = static_cast<unsigned char>(layout.countBits);
  bytes[22] = static_cast<unsigned char>(layout.countBits);
  bytes[23] = static_cast<unsigned char>(layout.bytesPerEntry);
  std::size_t keyEnd = kCdxPageSize;
  for (std::size_t i = 0; i < page.Count(); ++i) {
    auto dup = static_cast<std::size_t>(c.duplicate[i]);
    auto trail = static_cast<std::size_t>(c.trailing[i]);
    // The record number takes the low bits, the duplicate count the next ones and the trailing
    // count the highest. Worked: with 16 record bits and 4 count bits, record 7, dup 2 and trail 3
    // give 7 | 2<<16 | 3<<20.
    std::uint64_t value = page.recnos[i] | (std::uint64_t{dup} << layout.recnoBits) |
                          (std::uint64_t{trail} << (layout.recnoBits + layout.countBits));
    WriteLe(bytes + kLeafHeader + i * static_cast<std::size_t>(layout.bytesPerEntry), value,
            layout.bytesPerEntry);
    std::size_t stored = length - dup - trail;
    // The first key's bytes end at the page end and each later key sits just below the previous
    // one, the order the decoder reads back.
    keyEnd -= stored;
    std::memcpy(bytes + keyEnd, page.Key(i).data() + dup, stored);
  }
}

}  // namespace quenlo::platform::db
