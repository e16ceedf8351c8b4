#pragma once
// An INI file with the semantics of the platform's profile files: section
// and key names match without regard to (ASCII) case, writing a key changes
// only that key's line and keeps every other byte of the file (comments, odd
// spacing, blank lines, other sections, line endings).
//
// Two kinds: file-backed (Windows-1252 on disk, or UTF-8 when the file starts
// with a UTF-8 byte-order mark) and in-memory (built from a UTF-8 text, as the
// endpoint lists are). Every text crossing the interface is UTF-8.
//
// Reading rules: lines are taken without their leading and trailing blanks;
// a line "[name]" opens a section; "key=value" lines inside a section are
// keys (blanks around key and value ignored); lines starting with ';' and
// lines without '=' are kept but never read as keys. When a section or key
// appears twice, the first one counts. Values of a file-backed INI lose one
// pair of surrounding quotes ("..." or '...'), as the platform's profile
// reader does; a value that would lose blanks or quotes that way is written
// inside quotes, so what is written reads back unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace quenlo::platform {

class IniFileError : public Exception {
 public:
  using Exception::Exception;
};

class IniFile {
 public:
  // When the changes of a file-backed INI reach the disk.
  enum class Saving {
    OnEveryWrite,  // each write re-reads the file, changes it and saves it at
                   // once (profile-file behaviour)
    OnUpdateFile,  // writes stay in memory until UpdateFile
  };

  // File-backed. The path is resolved without regard to case; a missing file
  // reads as empty and is created by the first save.
  explicit IniFile(std::string_view path, Saving saving = Saving::OnEveryWrite);
  // In-memory, from a UTF-8 text. UpdateFile does nothing.
  static IniFile FromText(std::string_view text);

  const std::string& FileName() const { return path_; }  // empty when in-memory
  bool InMemory() const { return path_.empty(); }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view byDefault) const;
  // Decimal, "$" or "0x" hexadecimal; anything else (or out of range) gives
  // the default.
  int ReadInteger(std::string_view section, std::string_view key, int byDefault) const;
  // An integer value, non-zero meaning true; anything else gives the default.
  bool ReadBool(std::string_view section, std::string_view key, bool byDefault) const;

  // Raises IniFileError when a name or value would break the file's lines
  // (line breaks anywhere, '=' or a leading '[' or ';' in a key, ']' in a
  // section name) or when a file-backed INI can't be saved.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

  // Keys of a section in file order (first occurrence of each).
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Key and value pairs of a section in file order.
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(
      std::string_view section) const;
  // Section names in file order, each once.
  std::vector<std::string> ReadSections() const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Removes every occurrence of the section with all its lines.
  void EraseSection(std::string_view section);
  // Removes the key's line (every occurrence in the section).
  void DeleteKey(std::string_view section, std::string_view key);

  // Writes the current content to the file (file-backed only): a new file
  // beside it renamed over it, keeping the old file's permissions.
  void UpdateFile();

  // The whole content as UTF-8; replacing it keeps the INI's kind.
  std::string Text() const;
  void SetText(std::string_view text);

 private:
  IniFile() = default;

  struct Line {
    std::string bytes;       // in the storage encoding, without the terminator
    std::string terminator;  // "\r\n", "\n", "\r" or empty for a last line without one
  };
  struct SectionSpan {
    std::size_t header = 0;  // index of the "[name]" line
    std::size_t end = 0;     // one past the section's last line
  };

  void LoadFile();
  void BeforeChange();
  void Parse(std::string_view storedBytes);
  std::string Serialize() const;
  std::string ToStorage(std::string_view utf8) const;
  std::string FromStorage(std::string_view stored) const;
  std::string NewLineTerminator() const;

  // Section spans whose name matches (storage-encoded name).
  std::vector<SectionSpan> FindSections(std::string_view storedName) const;
  // Index of the first line holding the key within the first matching
  // section, or npos.
  std::size_t FindKeyLine(std::string_view storedSection, std::string_view storedKey) const;
  void Changed();

  std::string path_;
  Saving saving_ = Saving::OnEveryWrite;
  bool utf8_ = true;  // storage encoding: UTF-8 (in-memory, BOM files) or Windows-1252
  bool bom_ = false;
  bool stripQuotes_ = false;
  std::vector<Line> lines_;
};

}  // namespace quenlo::platform
