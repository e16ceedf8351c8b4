#pragma once
// ASCII-only case folding and the platform's trim rule (every character with
// a code up to 32 is a blank). Letters outside a-z/A-Z are never folded.
#include <string>
#include <string_view>

namespace quenlo::platform {

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
// Position of `needle` in `text` ignoring ASCII case, or npos.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t from = 0);

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// True for the empty text too.
bool AllDigits(std::string_view text);
bool AllLettersAndDigits(std::string_view text);
std::string OnlyDigits(std::string_view text);
std::string OnlyLettersAndDigits(std::string_view text);

void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
void ReplaceFirst(std::string& text, std::string_view from, std::string_view to);
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

}  // namespace quenlo::platform
