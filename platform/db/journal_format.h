#pragma once
// The journal file's layout, shared by the writer (undo_journal.h) and the
// recovery (journal_recovery.h).
//
// A 16-byte signature, then records: body length (4), body, FNV-1a checksum
// of the body (4), integers little-endian. A body starts with its kind:
//   kFileRecord:  id (4), size of the file before the change (8), path
//                 (the file's name when it lies beside the journal)
//   kWriteRecord: id (4), offset (8), length (4), old length (4: bytes that
//                 existed before, the rest lay past the end), old bytes, new bytes
// A record is complete before the write it describes starts, so a record
// cut short by a kill describes a write that never happened.
#include <cstdint>
#include <string>
#include <string_view>

namespace quenlo::platform::db::journal {

inline constexpr std::string_view kSignature{"QUENLO-JOURNAL\x1A\x01", 16};
inline constexpr char kFileRecord = 'F';
inline constexpr char kWriteRecord = 'W';
inline constexpr std::uint32_t kMaxBody = 64u * 1024 * 1024;

inline std::uint32_t Checksum(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}

inline void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::uint64_t GetLe(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return value;
}

// Body length, body, checksum.
inline std::string Frame(const std::string& body) {
  std::string out;
  out.reserve(body.size() + 8);
  PutLe(out, body.size(), 4);
  out += body;
  PutLe(out, Checksum(body), 4);
  return out;
}

}  // namespace quenlo::platform::db::journal
