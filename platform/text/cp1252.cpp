/*
 * Converts text between UTF-8 and single-byte code pages. Windows-1252 is handled with the kHigh
 * table alone, and the other code pages IconvName knows go through iconv. Utf8Next is the shared
 * decoder: a byte that does not start a valid UTF-8 sequence is read as one Windows-1252
 * character, so text mixing both encodings converts without failing. Characters a target code page
 * cannot hold become '?'.
 */
#include "platform/text/cp1252.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <string>

namespace quenlo::platform {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; the undefined five keep
// their C1 value so that a round trip never loses a byte.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 to 0xFF equal their code point, so only the 32 bytes in between
// need the table.
char32_t Cp1252ToCodePoint(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
  return b;
}

// Inverse of Cp1252ToCodePoint: identity on the two direct ranges, a linear search of the 32 table
// entries otherwise, and -1 for a code point the code page lacks.
int CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

// iconv names for the single-byte code pages an xBase header may name.
const char* IconvName(int codePage) {
  // Code page 1252 and any unlisted number give nullptr, which sends callers to the built-in
  // Windows-1252 conversion instead of iconv.
  switch (codePage) {
    case 437: return "CP437";
    case 737: return "CP737";
    case 850: return "CP850";
    case 852: return "CP852";
    case 857: return "CP857";
    case 860: return "CP860";
    case 861: return "CP861";
    case 863: return "CP863";
    case 865: return "CP865";
    case 866: return "CP866";
    case 874: return "CP874";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    default: return nullptr;
  }
}

std::string IconvConvert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // If iconv cannot open the pair, the input comes back unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  // Room for four output bytes per input byte; should it still run out, iconv fails with another
  // errno and the loop stops, keeping what was written.
  out.resize(in.size() * 4 + 8);
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
      if (errno == EILSEQ || errno == EINVAL) {
        // A character the target lacks: write '?' and go on.
        if (outLeft == 0) break;
        *outp++ = '?';
        --outLeft;
        // The character iconv refused is skipped: for UTF-8 input its whole sequence as Utf8Next
        // measures it, for a single-byte code page exactly one byte.
        std::size_t pos = 0;
        std::string_view rest(inp, inLeft);
        if (std::string_view(from) == "UTF-8") {
          Utf8Next(rest, pos);
        } else {
          pos = 1;
        }
        inp += pos;
        inLeft -= pos;
      } else {
        break;
      }
    }
  }
  // Some converters hold a character back for the marks that may combine
  // with it: flush what is left.
  iconv(cd, nullptr, nullptr, &outp, &outLeft);
  // outLeft is the unused tail of the buffer, so this cuts `out` to the bytes written.
  out.resize(out.size() - outLeft);
  iconv_close(cd);
  return out;
}

}  // namespace

// UTF-8 encoding by code point range: 0xE9 is below 0x800 and becomes 0xC3 (0xC0 | 3) then 0xA9
// (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t Utf8Next(std::string_view text, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  auto cont = [&](std::size_t i) {
    return pos + i < text.size() && (static_cast<unsigned char>(text[pos + i]) & 0xC0) == 0x80;
  };
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80, so requiring 0xC2 rejects those
  // overlong forms.
  if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2 && cont(1)) {
    char32_t cp = ((b0 & 0x1F) << 6) | (static_cast<unsigned char>(text[pos + 1]) & 0x3F);
    pos += 2;
    return cp;
  }
  if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    char32_t cp = ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(text[pos + 1]) & 0x3F) << 6) |
                  (static_cast<unsigned char>(text[pos + 2]) & 0x3F);
    // Rejects three-byte forms of values below 0x800 and the UTF-16 surrogate range; both fall
    // through to the one-byte fallback.
    if (cp >= 0x800 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
      pos += 3;
      return cp;
    }
  }
  if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    char32_t cp = ((b0 & 0x07) << 18) | ((static_cast<unsigned char>(text[pos + 1]) & 0x3F) << 12) |
                  ((static_cast<unsigned char>(text[pos + 2]) & 0x3F) << 6) |
                  (static_cast<unsigned char>(text[pos + 3]) & 0x3F);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      pos += 4;
      return cp;
    }
  }
  // Not UTF-8: take the byte as a Windows-1252 character.
  ++pos;
  return Cp1252ToCodePoint(b0);
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // Each byte at or above 0x80 grows to two or three UTF-8 bytes; the extra eighth is only a
  // capacity guess.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char b : bytes) {
    if (b < 0x80)
      out += static_cast<char>(b);
    else
      AppendUtf8(out, Cp1252ToCodePoint(b));
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out += text[pos++];
      continue;
    }
    // An invalid byte decodes as its own Windows-1252 character, and since the table's 32 values
    // are distinct, CodePointToCp1252 maps it back to the same byte.
    const char32_t cp = Utf8Next(text, pos);
    const int b = CodePointToCp1252(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  const char* name = IconvName(codePage);
  if (!name) return Cp1252ToUtf8(bytes);
  return IconvConvert(bytes, "UTF-8", name);
}

std::string Utf8ToCodePage(std::string_view text, int codePage) {
  const char* name = IconvName(codePage);
  if (!name) return Utf8ToCp1252(text);
  return IconvConvert(text, name, "UTF-8");
}

// Counts decoder steps, so each invalid byte counts as one character.
std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0, pos = 0;
  while (pos < text.size()) {
    Utf8Next(text, pos);
    ++n;
  }
  return n;
}

}  // namespace quenlo::platform
