// fuzz-link: platform
// Any text parses; writing one key changes that key only and is read back;
// an unwritten INI gives back exactly the text it was made from.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ini/ini_file.h"
#include "platform/text/ascii.h"

using quenlo::platform::EqualsIgnoreCase;
using quenlo::platform::IniFile;
using quenlo::platform::IniFileError;

namespace {

// Aborts the process so that the fuzzer records the input that broke the checked property as a
// crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Splits off the text before the first '\n' and moves text past that '\n'. With no '\n', the whole
// rest is the line and text becomes empty. For example, "a\nb" returns "a" and leaves "b".
std::string_view NextLine(std::string_view& text) {
  const std::size_t lf = text.find('\n');
  const std::string_view line = text.substr(0, lf);
  text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  return line;
}

}  // namespace

// The first input line names the section to write, the second names the key, and everything after
// them is the INI text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string section(NextLine(input));
  const std::string key(NextLine(input));

  IniFile ini = IniFile::FromText(input);
  Require(ini.Text() == input);

  // Records every section and key value before the write, so the checks below can show that the
  // write changed only its own key.
  std::map<std::pair<std::string, std::string>, std::string> before;
  for (const std::string& s : ini.ReadSections())
    for (const auto& [k, v] : ini.ReadSectionValues(s)) before[{s, k}] = v;

  // The value holds '=' and a space, so reading it back proves that both survive whole.
  try {
    ini.WriteString(section, key, "v=1 x");
  } catch (const IniFileError&) {
    // A refused write must leave the text exactly as it was loaded.
    Require(ini.Text() == input);
    return 0;
  }
  Require(ini.ReadString(section, key, "") == "v=1 x");
  for (const auto& [where, value] : before) {
    // A stored pair that matches the written section and key, ignoring case and surrounding
    // spaces, is the written key itself and is exempt. Every other pair must still read its old
    // value, and the odd default makes a vanished key fail instead of reading as empty.
    const bool written = EqualsIgnoreCase(where.first, quenlo::platform::Trim(section)) &&
                         EqualsIgnoreCase(where.second, quenlo::platform::Trim(key));
    if (!written) Require(ini.ReadString(where.first, where.second, "\x01missing") == value);
  }
  return 0;
}
