/*
 * Implements the shared text helpers and the ERP's reversible cipher. The helpers measure and cut
 * UTF-8 text by code point, using OffsetOfCharacter to turn a character index into a byte offset.
 * CriptografaTexto picks the key and the starting value, then converts between UTF-8 and
 * Windows-1252 around Encipher or Decipher. Both share the same chaining rule: each output pair
 * depends on the input byte, the previous pair and the next key byte from a KeyStream that cycles
 * through the key.
 */
#include "app/funcoes.h"

#include <random>

#include "app/build_settings.h"
#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/text/number.h"
#include "platform/ui/ui.h"

namespace quenlo {
namespace {

// Byte offset of the character `index` (counting from 0); the size when the
// text is shorter.
std::size_t OffsetOfCharacter(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  // Each Utf8Next call moves `pos` past one code point, so multibyte characters count once; the
  // loop stops at the end of a shorter text.
  for (std::size_t n = 0; n < index && pos < text.size(); ++n) platform::Utf8Next(text, pos);
  return pos;
}

int DrawRandomStartingValue() {
  // One generator is seeded once and reused by every call, so repeated encipherings of the same
  // text normally start differently.
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 255)(generator);
}

// One or two hexadecimal digits, as the platform's "$" integer reader takes
// them; anything else fails with its message.
int HexValue(std::string_view digits) {
  // The digits are checked here first, so bad input fails with the same "not a valid integer
  // value" message whatever ParseInt would report.
  const std::string text = "$" + std::string(digits);
  bool valid = !digits.empty();
  for (char c : digits)
    valid = valid && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
  if (!valid) throw platform::Exception("'" + text + "' is not a valid integer value");
  return static_cast<int>(platform::ParseInt(text));
}

void AppendHexPair(std::string& out, int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[(value >> 4) & 0xF];
  out += kDigits[value & 0xF];
}

// The key's characters one after another, starting again after the last.
class KeyStream {
 public:
  explicit KeyStream(std::string_view key) : key_(key) {}
  int Next() {
    // Positions run 1 to key size and then wrap back to 1; `position_ - 1` converts that to the
    // index.
    position_ = position_ < key_.size() ? position_ + 1 : 1;
    return static_cast<unsigned char>(key_[position_ - 1]);
  }

 private:
  std::string_view key_;
  std::size_t position_ = 0;
};

std::string Encipher(std::string_view bytes, KeyStream& key, int start) {
  std::string out;
  out.reserve(2 + 2 * bytes.size());
  // The starting value is written as the first pair, and Decipher reads it back as its first
  // `previous`.
  int previous = start & 0xFF;
  AppendHexPair(out, previous);
  for (char c : bytes) {
    platform::CurrentUi().ProcessEvents();
    const int code = static_cast<unsigned char>(c);
    // Example: 'A' (65) with previous 10 gives (65+10)%255 = 75, which is then XORed with the key
    // byte; the result becomes the next previous.
    const int value = ((code + previous) % 255) ^ key.Next();
    AppendHexPair(out, value);
    previous = value;
  }
  return out;
}

std::string Decipher(std::string_view text, KeyStream& key) {
  std::string out;
  int previous = HexValue(text.substr(0, 2));
  // Positions count from 1 here, as the ERP's routine does.
  std::size_t i = 3;
  do {
    // With only the starting pair present, the slice is empty and HexValue throws. A single
    // trailing digit in odd-length text is never read, because the loop stops first.
    const int current = HexValue(i - 1 < text.size() ? text.substr(i - 1, 2) : std::string_view());
    const int c = current ^ key.Next();
    // Undoes the sum modulo 255. For 75 after XOR and previous 10 this gives 65; for 195 with
    // previous 200 it gives 195+255-200 = 250.
    const int code = previous < c ? c - previous : c + 255 - previous;
    out += static_cast<char>(code & 0xFF);
    previous = current;
    i += 2;
  } while (i < text.size());
  return out;
}

}  // namespace

std::string DireitaTexto(std::string_view texto, int count) {
  const std::size_t length = platform::Utf8Length(texto);
  if (count < 0) count = 0;
  if (static_cast<std::size_t>(count) >= length) return std::string(texto);
  // Example: "ação" with count 2 has 4 characters, so the cut starts at character 2 and returns
  // "ão".
  return std::string(texto.substr(OffsetOfCharacter(texto, length - static_cast<std::size_t>(count))));
}

int TamanhoTexto(std::string_view texto) { return static_cast<int>(platform::Utf8Length(texto)); }

std::string MaiusculaTexto(std::string_view texto) { return platform::UpperAscii(texto); }

std::string TrimTexto(std::string_view texto) { return platform::Trim(texto); }

std::string NumeroComZeros(int largura, int decimais, double valor) {
  std::string text = platform::FormatFixed(valor, decimais < 0 ? 0 : decimais);
  // Example: width 6, 2 decimals, 3.5 gives "3.50", which is padded to "003.50".
  if (largura > static_cast<int>(text.size()))
    text.insert(0, static_cast<std::size_t>(largura) - text.size(), '0');
  return text;
}

std::string RepeteCaracter(char32_t caracter, int count) {
  std::string one;
  platform::AppendUtf8(one, caracter);
  std::string out;
  for (int i = 0; i < count; ++i) out += one;
  return out;
}

std::string AlinhaDireita(std::string_view texto, int largura) {
  // A zero or negative width takes no characters, and RepeteCaracter gives no blanks for a
  // negative count, so the result is empty.
  const std::size_t width = largura > 0 ? static_cast<std::size_t>(largura) : 0;
  const std::string_view taken = texto.substr(0, OffsetOfCharacter(texto, width));
  return RepeteCaracter(U' ', largura - TamanhoTexto(taken)) + TrimTexto(taken);
}

int AnoDaData(platform::DateTime data) { return data.Year(); }

std::string CriptografaTexto(std::string_view modo, std::string_view texto,
                             const CipherSetup& setup) {
  if (texto.empty()) return {};
  if (modo != "C" && modo != "D") return {};
  // The KeyStream is created here, so each call starts again at the key's first character.
  KeyStream key(setup.key.empty() ? std::string_view(build::kCipherKey) : setup.key);
  try {
    if (modo == "C") {
      const int start =
          setup.drawStartingValue ? setup.drawStartingValue() : DrawRandomStartingValue();
      // Enciphers the Windows-1252 bytes, so each accented character becomes one pair.
      return Encipher(platform::Utf8ToCp1252(texto), key, start);
    }
    return platform::Cp1252ToUtf8(Decipher(texto, key));
  } catch (const std::exception& failure) {
    platform::CurrentUi().Message(std::string("Crypt:") + failure.what());
    return {};
  }
}

}  // namespace quenlo
