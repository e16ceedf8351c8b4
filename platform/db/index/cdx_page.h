#pragma once
// One 512-byte page of a compact index tree, decoded: its keys, record
// numbers and (interior pages) child page offsets. Decoding checks every
// count, bit width and length against the page so a damaged page raises
// DbError instead of reading past it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenlo::platform::db {

inline constexpr std::uint32_t kCdxPageSize = 512;
inline constexpr std::uint32_t kCdxNoPage = 0xFFFFFFFFu;  // sibling "none" (-1)

struct CdxPage {
  bool root = false;
  bool leaf = true;
  std::uint32_t left = kCdxNoPage;
  std::uint32_t right = kCdxNoPage;
  int keyLength = 0;
  std::string keys;                     // Count() keys of keyLength bytes, in order
  std::vector<std::uint32_t> recnos;
  std::vector<std::uint32_t> children;  // interior pages only

  std::size_t Count() const { return recnos.size(); }
  std::string_view Key(std::size_t i) const {
    return std::string_view(keys).substr(i * static_cast<std::size_t>(keyLength),
                                         static_cast<std::size_t>(keyLength));
  }
  void InsertEntry(std::size_t at, std::string_view key, std::uint32_t recno, std::uint32_t child = 0);
  void EraseEntry(std::size_t at);
  // Moves entries [from, Count()) to the end of `other`.
  void MoveTail(std::size_t from, CdxPage& other);
};

// Pad byte that trailing-count compression drops: a blank for character
// keys, 0x00 for numeric and date keys.
inline char CdxPadByte(bool characterKey) { return characterKey ? ' ' : '\0'; }

// `where` names the file and tag for error messages.
CdxPage DecodeCdxPage(const unsigned char* bytes, int keyLength, char pad, const std::string& where);

// Whether the entries fit one page.
bool CdxPageFits(const CdxPage& page, char pad);
std::size_t CdxInteriorCapacity(int keyLength);

// Leaf space accounting for building pages entry by entry: bytes of one
// entry for a page whose greatest record number is `maxRecno`, and bytes a
// key stores after the previous key of its page (empty for the first).
inline constexpr std::size_t kCdxLeafSpace = 488;
std::size_t CdxLeafEntryBytes(int keyLength, std::uint32_t maxRecno);
std::size_t CdxStoredKeyBytes(std::string_view key, std::string_view previous, char pad);

// Raises DbError when the entries don't fit (callers split first).
void EncodeCdxPage(const CdxPage& page, char pad, unsigned char* bytes);

}  // namespace quenlo::platform::db
