/*
 * Byte-wise ASCII helpers: case folding, case-blind comparison and search, digit and letter
 * filters, substring replacement and trimming of blanks as IsBlank defines them. Every function
 * reads its input as raw bytes, so UTF-8 sequences pass through unchanged and never match a folded
 * letter.
 */
#include "platform/text/ascii.h"

namespace quenlo::platform {
namespace {
// Only a-z and A-Z move, by the 32 that separates the two ranges; every other byte, UTF-8 lead and
// continuation bytes included, comes back as is.
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Up(c);
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Low(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Low(a[i]) != Low(b[i])) return false;
  return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Tries each start from `from` onward; an empty needle matches at `from` when that is not past the
// end, and a `from` past the end gives npos.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i)
    if (EqualsIgnoreCase(text.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

bool AllLettersAndDigits(std::string_view text) {
  for (char c : text)
    if (!IsLetterOrDigit(c)) return false;
  return true;
}

std::string OnlyDigits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (IsDigit(c)) out += c;
  return out;
}

std::string OnlyLettersAndDigits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (IsLetterOrDigit(c)) out += c;
  return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty pattern would match at the same position forever, so the text is left alone.
  if (from.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Skipping the inserted text keeps a replacement that contains the pattern from being matched
    // again: replacing "a" with "aa" in "aa" gives "aaaa".
    pos += to.size();
  }
}

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t pos = text.find(from);
  if (pos != std::string::npos) text.replace(pos, from.size(), to);
}

std::string Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

std::string TrimLeft(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && IsBlank(text[b])) ++b;
  return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(0, e));
}

}  // namespace quenlo::platform
