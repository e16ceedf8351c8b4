#pragma once
// Conversion between the program's UTF-8 text and the Windows-1252 bytes that
// the ERP's tables and INI files hold.
#include <string>
#include <string_view>

namespace quenlo::platform {

// Each byte of Windows-1252 text becomes its UTF-8 form. The five bytes the
// code page leaves undefined map to the C1 control of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 text to Windows-1252 bytes; characters the code page lacks become '?'.
// Invalid UTF-8 sequences are taken byte by byte as Windows-1252 already.
std::string Utf8ToCp1252(std::string_view text);

// Bytes in another single-byte code page (by its Windows number, e.g. 437,
// 850, 1250, 1252) to UTF-8. Unknown code pages are read as Windows-1252.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
std::string Utf8ToCodePage(std::string_view text, int codePage);

// Number of characters of a UTF-8 text (code points).
std::size_t Utf8Length(std::string_view text);

// Decodes the code point at `pos` and advances `pos`; invalid bytes decode as
// themselves (one byte).
char32_t Utf8Next(std::string_view text, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace quenlo::platform
