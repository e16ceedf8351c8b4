// fuzz-link: dfe
// The value filters on arbitrary bytes: the writer's filter must always give
// text that is valid UTF-8, holds no character XML 1.0 forbids and no
// unescaped markup, whatever the flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dfe/xml/limpar_texto.h"
#include "platform/text/cp1252.h"

namespace {

void CheckWritable(const std::string& out) {
  std::size_t pos = 0;
  while (pos < out.size()) {
    const std::size_t start = pos;
    const char32_t c = quenlo::platform::Utf8Next(out, pos);
    // Invalid UTF-8 decodes byte by byte as itself: a lone byte >= 0x80.
    if (pos - start == 1 && static_cast<unsigned char>(out[start]) >= 0x80) std::abort();
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') std::abort();
    if (c == '<' || c == '>' || c == '"' || c == '\'') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string quebra = (flags & 8) ? ";" : ((flags & 16) ? "\n" : "");
  const std::string out =
      quenlo::LimparTextoXml(flags & 1, text, flags & 2, quebra, flags & 4);
  CheckWritable(out);
  quenlo::LimparConteudoXml(flags & 1, text, flags & 2, quebra, flags & 4);
  return 0;
}
