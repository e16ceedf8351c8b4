/*
 * Decodes Base64 by folding each character's 6-bit value into an accumulator and emitting one byte
 * whenever eight or more bits are pending; '=' ends the input and leftover bits under eight are
 * dropped.
 */
#include "tools/demo_services/base64.h"

namespace quenlo::demo {

std::optional<std::string> DecodificarBase64(std::string_view texto) {
  std::string saida;
  unsigned acumulado = 0;
  int bits = 0;
  for (char c : texto) {
    int valor = 0;
    if (c >= 'A' && c <= 'Z') valor = c - 'A';
    else if (c >= 'a' && c <= 'z') valor = c - 'a' + 26;
    else if (c >= '0' && c <= '9') valor = c - '0' + 52;
    else if (c == '+') valor = 62;
    else if (c == '/') valor = 63;
    else if (c == '=') break;
    else if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    else return std::nullopt;
    acumulado = (acumulado << 6) | static_cast<unsigned>(valor);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // For "TW", 19 then 22 give 1238 with 12 bits; four stay pending, so the byte is 1238 >> 4 =
      // 0x4D.
      saida += static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  return saida;
}

}  // namespace quenlo::demo
