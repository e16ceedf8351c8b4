/*
 * Keeps an INI as a vector of raw lines, each with its own terminator, and answers every read and
 * write by re-parsing those lines, so a save reproduces untouched bytes exactly. Names and values
 * are converted between UTF-8 and the storage encoding at the interface, and lookups compare
 * storage-encoded names. WriteString, EraseSection and DeleteKey call BeforeChange (reload), edit
 * lines_, then Changed (save through UpdateFile); with OnUpdateFile the save waits for UpdateFile,
 * and in-memory INIs never save.
 */
#include "platform/ini/ini_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/text/number.h"

namespace quenlo::platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// What one line of the file means to the reader.
struct ParsedLine {
  // Other covers blank lines, comments, '[' lines without ']', and lines without '=' or without a
  // key name; they are kept but never matched.
  enum Kind { Other, Section, Key } kind = Other;
  std::string name;  // section or key name, trimmed
  std::size_t valueStart = 0;  // Key: index just after '='
};

ParsedLine ParseLine(std::string_view bytes) {
  ParsedLine parsed;
  std::size_t b = 0;
  while (b < bytes.size() && IsBlank(bytes[b])) ++b;
  if (b == bytes.size()) return parsed;
  if (bytes[b] == '[') {
    const std::size_t close = bytes.find(']', b + 1);
    if (close == std::string_view::npos) return parsed;
    parsed.kind = ParsedLine::Section;
    parsed.name = Trim(bytes.substr(b + 1, close - b - 1));
    return parsed;
  }
  if (bytes[b] == ';') return parsed;
  const std::size_t eq = bytes.find('=', b);
  if (eq == std::string_view::npos) return parsed;
  parsed.name = Trim(bytes.substr(b, eq - b));
  if (parsed.name.empty()) return parsed;
  parsed.kind = ParsedLine::Key;
  parsed.valueStart = eq + 1;
  return parsed;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

void CheckSectionName(std::string_view section) {
  // A ']' would end the header early ("[a]b]" reads back as section "a"), and a line break would
  // split the header into several lines.
  if (section.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos)
    throw IniFileError("Invalid INI section name: \"" + std::string(section) + "\"");
}

void CheckKeyName(std::string_view key) {
  // An '=' would move the split point of the key line, and a leading '[' or ';' would make the
  // line read back as a section or a comment.
  if (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
      key.front() == '[' || key.front() == ';')
    throw IniFileError("Invalid INI key name: \"" + std::string(key) + "\"");
}

}  // namespace

IniFile::IniFile(std::string_view path, Saving saving)
    : path_(ResolveCase(path)), saving_(saving), utf8_(false), stripQuotes_(true) {
  // An empty path is what InMemory tests, so a file-backed INI must not have one.
  if (path_.empty()) throw IniFileError("INI file name is empty");
  LoadFile();
}

void IniFile::LoadFile() {
  lines_.clear();
  utf8_ = false;
  bom_ = false;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.starts_with(kUtf8Bom)) {
    bom_ = true;
    utf8_ = true;
    bytes.erase(0, kUtf8Bom.size());
  }
  Parse(bytes);
}

void IniFile::BeforeChange() {
  // Like the platform's profile functions, a write starts from the file as it
  // is now, so changes another program made since we read it aren't lost.
  if (!InMemory() && saving_ == Saving::OnEveryWrite) LoadFile();
}

IniFile IniFile::FromText(std::string_view text) {
  // The private constructor leaves utf8_ true and stripQuotes_ false, so an in-memory INI stores
  // UTF-8 and returns quoted values exactly as written.
  IniFile ini;
  ini.Parse(text);
  return ini;
}

void IniFile::Parse(std::string_view bytes) {
  lines_.clear();
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t lf = bytes.find('\n', pos);
    Line line;
    if (lf == std::string_view::npos) {
      line.bytes = std::string(bytes.substr(pos));
      pos = bytes.size();
    } else {
      std::size_t end = lf;
      // A CR just before the LF goes into the terminator, so "a=1\r\n" stores "a=1" and "\r\n"; a
      // final line without LF gets an empty terminator, and a text ending in LF adds no empty
      // line.
      if (end > pos && bytes[end - 1] == '\r') --end;
      line.bytes = std::string(bytes.substr(pos, end - pos));
      line.terminator = std::string(bytes.substr(end, lf + 1 - end));
      pos = lf + 1;
    }
    lines_.push_back(std::move(line));
  }
}

std::string IniFile::Serialize() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.bytes;
    out += line.terminator;
  }
  return out;
}

std::string IniFile::ToStorage(std::string_view utf8) const {
  return utf8_ ? std::string(utf8) : Utf8ToCp1252(utf8);
}

std::string IniFile::FromStorage(std::string_view stored) const {
  return utf8_ ? std::string(stored) : Cp1252ToUtf8(stored);
}

std::string IniFile::NewLineTerminator() const {
  for (const Line& line : lines_)
    if (!line.terminator.empty()) return line.terminator;
  return "\r\n";
}

std::vector<IniFile::SectionSpan> IniFile::FindSections(std::string_view storedName) const {
  std::vector<SectionSpan> spans;
  bool inside = false;
  // A span ends at the next section header of any name, or at the end of the file; for lines
  // "[a]", "x=1", "[b]", "[A]" and name "a" the spans are {0,2} and {3,4}.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine parsed = ParseLine(lines_[i].bytes);
    if (parsed.kind != ParsedLine::Section) continue;
    if (inside) {
      spans.back().end = i;
      inside = false;
    }
    if (EqualsIgnoreCase(parsed.name, storedName)) {
      spans.push_back({i, lines_.size()});
      inside = true;
    }
  }
  return spans;
}

std::size_t IniFile::FindKeyLine(std::string_view storedSection,
                                 std::string_view storedKey) const {
  const auto spans = FindSections(storedSection);
  if (spans.empty()) return std::string::npos;
  // Only the first span is searched, so a key repeated in a later copy of the section is never
  // found.
  for (std::size_t i = spans.front().header + 1; i < spans.front().end; ++i) {
    const ParsedLine parsed = ParseLine(lines_[i].bytes);
    if (parsed.kind == ParsedLine::Key && EqualsIgnoreCase(parsed.name, storedKey)) return i;
  }
  return std::string::npos;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view byDefault) const {
  const std::size_t i = FindKeyLine(ToStorage(Trim(section)), ToStorage(Trim(key)));
  if (i == std::string::npos) return std::string(byDefault);
  const std::string& bytes = lines_[i].bytes;
  // The value is trimmed before the quote check, so the line k = "a b" (with blanks around it)
  // reads as a b.
  std::string value = Trim(std::string_view(bytes).substr(ParseLine(bytes).valueStart));
  if (stripQuotes_ && value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return FromStorage(value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int byDefault) const {
  const auto value = TryParseInt(ReadString(section, key, ""));
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max())
    return byDefault;
  return static_cast<int>(*value);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool byDefault) const {
  // The default passes through ReadInteger as 1 or 0, so a missing key or a text such as "yes"
  // returns byDefault unchanged.
  return ReadInteger(section, key, byDefault ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) {
  const std::string sectionName = Trim(section), keyName = Trim(key);
  // Names are checked after trimming and before BeforeChange, so a rejected write neither reloads
  // nor saves the file.
  CheckSectionName(sectionName);
  CheckKeyName(keyName);
  if (HasLineBreak(value))
    throw IniFileError("INI value of \"" + keyName + "\" holds a line break");
  BeforeChange();
  const std::string storedSection = ToStorage(sectionName), storedKey = ToStorage(keyName);
  // For example a value starting with a blank is stored inside double quotes, and the value "x"
  // with its quotes is stored as ""x"", which the reader trims and strips back to "x".
  std::string storedValue = ToStorage(value);
  // The reader trims a value and drops one pair of surrounding quotes; a value
  // that would lose something that way is written inside quotes, which the
  // platform's profile reader takes off again.
  if (stripQuotes_ && !storedValue.empty() &&
      (IsBlank(storedValue.front()) || IsBlank(storedValue.back()) ||
       (storedValue.size() >= 2 && (storedValue.front() == '"' || storedValue.front() == '\'') &&
        storedValue.back() == storedValue.front())))
    storedValue = '"' + storedValue + '"';

  if (const std::size_t i = FindKeyLine(storedSection, storedKey); i != std::string::npos) {
    // Keep the key's spelling and the spacing around '='; only the value changes.
    std::string& bytes = lines_[i].bytes;
    // Spaces and tabs after '=' are kept, so "Key =  old" becomes "Key =  new"; the rest of the
    // line is replaced by the value.
    std::size_t start = ParseLine(bytes).valueStart;
    while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t')) ++start;
    bytes = bytes.substr(0, start) + storedValue;
    Changed();
    return;
  }

  const std::string newLine = NewLineTerminator();
  const Line keyLine{storedKey + "=" + storedValue, newLine};
  // A missing key goes at the end of the first matching section, or into a new section appended at
  // the end of the file.
  const auto spans = FindSections(storedSection);
  if (!spans.empty()) {
    // After the section's last non-blank line, before the blank lines that
    // separate it from the next section.
    std::size_t last = spans.front().header;
    for (std::size_t i = spans.front().header + 1; i < spans.front().end; ++i)
      if (!Trim(lines_[i].bytes).empty()) last = i;
    // When that line is the file's last and has no terminator it gets one, or the new key would be
    // joined to it on save.
    if (lines_[last].terminator.empty()) lines_[last].terminator = newLine;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last) + 1, keyLine);
  } else {
    if (!lines_.empty()) {
      if (lines_.back().terminator.empty()) lines_.back().terminator = newLine;
      // A blank separator line is added only when the file's last line has content, so an existing
      // blank last line serves as the separator.
      if (!Trim(lines_.back().bytes).empty()) lines_.push_back({"", newLine});
    }
    lines_.push_back({"[" + storedSection + "]", newLine});
    lines_.push_back(keyLine);
  }
  Changed();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  for (auto& [key, value] : ReadSectionValues(section)) keys.push_back(key);
  return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> pairs;
  const auto spans = FindSections(ToStorage(Trim(section)));
  if (spans.empty()) return pairs;
  std::vector<std::string> seen;
  for (std::size_t i = spans.front().header + 1; i < spans.front().end; ++i) {
    const ParsedLine parsed = ParseLine(lines_[i].bytes);
    if (parsed.kind != ParsedLine::Key) continue;
    bool duplicate = false;
    for (const std::string& name : seen) duplicate = duplicate || EqualsIgnoreCase(name, parsed.name);
    if (duplicate) continue;
    seen.push_back(parsed.name);
    const std::string key = FromStorage(parsed.name);
    // The key goes back through ReadString, which finds the same first occurrence and applies the
    // same trimming and quote stripping.
    pairs.emplace_back(key, ReadString(section, key, ""));
  }
  return pairs;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> stored;
  for (const Line& line : lines_) {
    const ParsedLine parsed = ParseLine(line.bytes);
    if (parsed.kind != ParsedLine::Section) continue;
    bool duplicate = false;
    for (const std::string& name : stored) duplicate = duplicate || EqualsIgnoreCase(name, parsed.name);
    if (!duplicate) stored.push_back(parsed.name);
  }
  std::vector<std::string> names;
  for (const std::string& name : stored) names.push_back(FromStorage(name));
  return names;
}

bool IniFile::SectionExists(std::string_view section) const {
  return !FindSections(ToStorage(Trim(section))).empty();
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindKeyLine(ToStorage(Trim(section)), ToStorage(Trim(key))) != std::string::npos;
}

void IniFile::EraseSection(std::string_view section) {
  BeforeChange();
  const auto spans = FindSections(ToStorage(Trim(section)));
  if (spans.empty()) return;
  // Spans are erased from last to first so the indexes of earlier spans stay valid; a span runs to
  // the next header, so trailing blank lines and comments go with it.
  for (auto span = spans.rbegin(); span != spans.rend(); ++span)
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(span->end));
  Changed();
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  BeforeChange();
  const std::string storedSection = ToStorage(Trim(section)), storedKey = ToStorage(Trim(key));
  bool changed = false;
  // The search restarts after each erase, removing every copy of the key in the first matching
  // section; the file is saved only when a line was removed.
  for (std::size_t i; (i = FindKeyLine(storedSection, storedKey)) != std::string::npos;) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    changed = true;
  }
  if (changed) Changed();
}

void IniFile::UpdateFile() {
  if (InMemory()) return;
  // Written beside the file and renamed over it, so a failure half-way
  // (a full disk) leaves the old file whole.
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = path_;
  struct stat old {};
  const bool existed = ::stat(path_.c_str(), &old) == 0;
  if (existed) {
    const fs::path real = fs::canonical(target, ec);  // keep a symbolic link a link
    if (!ec) target = real;
  }
  const std::string failure = "Unable to write to " + path_;
  // The temporary file sits beside the target so the final rename stays within one file system and
  // replaces the target in one step.
  std::string temp = target.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw IniFileError(failure);
  // mkstemp creates the file readable by its owner only, so the mode is set explicitly: the old
  // file's bits, or for a new file 0666 less the umask.
  mode_t mode = 0;
  if (existed) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string bytes = bom_ ? std::string(kUtf8Bom) : std::string();
  bytes += Serialize();
  bool ok = ::fchmod(fd, mode) == 0;
  // write may take fewer bytes than asked or be interrupted; the loop resumes at the unwritten
  // offset, retries EINTR and treats any other error or a zero return as failure.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // fsync puts the bytes on disk before the rename makes them visible under the file's name.
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    throw IniFileError(failure);
  }
}

std::string IniFile::Text() const { return FromStorage(Serialize()); }

void IniFile::SetText(std::string_view text) {
  // SetText skips BeforeChange because the whole content is replaced; the text is converted to the
  // storage encoding before parsing.
  Parse(ToStorage(text));
  Changed();
}

void IniFile::Changed() {
  if (!InMemory() && saving_ == Saving::OnEveryWrite) UpdateFile();
}

}  // namespace quenlo::platform
