#pragma once
// Telling UTF-8 text from the Windows-1252 bytes older tools and editors
// write, with one rule for every file and reply the program reads.
#include <string>
#include <string_view>

namespace quenlo::platform {

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing past
// U+10FFFF. Windows-1252 text with accents almost never passes.
bool IsValidUtf8(std::string_view bytes);

// Valid UTF-8 is kept as it is; anything else is taken as Windows-1252 and
// converted, so a UTF-8 text is never encoded twice.
std::string Utf8OrCp1252ToUtf8(std::string_view bytes);

}  // namespace quenlo::platform
