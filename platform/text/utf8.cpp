/*
 * Checks bytes for well-formed UTF-8 by reading each lead byte, working out how many continuation
 * bytes follow and checking them. The converter uses that check to return valid UTF-8 unchanged
 * and to hand any other bytes to Cp1252ToUtf8.
 */
#include "platform/text/utf8.h"

#include "platform/text/cp1252.h"

namespace quenlo::platform {

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t seguintes;
    // Only the second byte has tighter bounds. Later bytes need only the 10xxxxxx form.
    unsigned char minimo = 0x80, maximo = 0xBF;  // bounds of the second byte
    if (c < 0x80) {
      seguintes = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      seguintes = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      seguintes = 2;
      if (c == 0xE0) minimo = 0xA0;  // overlong
      if (c == 0xED) maximo = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      seguintes = 3;
      if (c == 0xF0) minimo = 0x90;  // overlong
      if (c == 0xF4) maximo = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // This counts the lead byte too. For example, a lone 0xC3 leaves 1 byte where 2 are needed, so
    // it fails.
    if (bytes.size() - i <= seguintes) return false;
    for (std::size_t k = 1; k <= seguintes; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if (k == 1 ? (b < minimo || b > maximo) : (b & 0xC0) != 0x80) return false;
    }
    i += seguintes + 1;
  }
  return true;
}

std::string Utf8OrCp1252ToUtf8(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

}  // namespace quenlo::platform
