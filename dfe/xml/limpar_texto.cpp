#include "dfe/xml/limpar_texto.h"

#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"

namespace quenlo {

char PlainLetterOf(char32_t c) {
  // Indexed from U+00C0 to U+00FF; 0 where the table has no entry.
  static constexpr char kTable[] =
      "AAAAAAACEEEEIIII"   // C0-CF
      "DNOOOOOxOUUUUYbB"   // D0-DF (Ø -> O fixed below)
      "aaaaaaaceeeeiiii"   // E0-EF
      "onooooo/ouuuuyby";  // F0-FF (ø -> 0 fixed below)
  if (c < 0xC0 || c > 0xFF) return 0;
  if (c == 0xD8 || c == 0xF8) return '0';
  return kTable[c - 0xC0];
}

namespace {

bool IsXmlForbiddenControl(char32_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Step 1 of both filters. Backspace is treated like every other control:
// XML 1.0 has no way to carry it.
std::string FilterCharacters(std::string_view text, bool retirarAcentos) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    char32_t c = platform::Utf8Next(text, pos);
    if (retirarAcentos) {
      if (const char plain = PlainLetterOf(c)) {
        out += plain;
      } else if (c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E)) {
        out += static_cast<char>(c);
      } else {
        out += ' ';
      }
    } else if (IsXmlForbiddenControl(c)) {
      out += ' ';
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

// Steps 3 to 5, shared by both filters.
std::string FinishText(std::string text, bool retirarEspacos, std::string_view quebraDeLinha,
                       bool substituirQuebrasLinha) {
  if (retirarEspacos) {
    std::size_t pos;
    while ((pos = text.find("  ")) != std::string::npos) {
      // Collapse the whole run at once; the result equals repeated replacing.
      std::size_t end = pos;
      while (end < text.size() && text[end] == ' ') ++end;
      text.replace(pos, end - pos, " ");
    }
  }
  if (substituirQuebrasLinha && !platform::Trim(text).empty()) {
    platform::ReplaceAll(text, "\r\n", "\n");
    platform::ReplaceAll(text, "\r", "\n");
    if (quebraDeLinha != "\n") platform::ReplaceAll(text, "\n", quebraDeLinha);
  }
  return platform::Trim(text);
}

}  // namespace

std::string LimparTextoXml(bool retirarEspacos, std::string_view texto, bool retirarAcentos,
                           std::string_view quebraDeLinha, bool substituirQuebrasLinha) {
  // The value is taken in Windows-1252 first: characters it lacks become "?".
  const std::string ansi = platform::Cp1252ToUtf8(platform::Utf8ToCp1252(texto));
  std::string text = EscapeXml(FilterCharacters(ansi, retirarAcentos));
  return FinishText(std::move(text), retirarEspacos, quebraDeLinha, substituirQuebrasLinha);
}

std::string LimparConteudoXml(bool retirarEspacos, std::string_view texto, bool retirarAcentos,
                              std::string_view quebraDeLinha, bool substituirQuebrasLinha) {
  return FinishText(FilterCharacters(texto, retirarAcentos), retirarEspacos, quebraDeLinha,
                    substituirQuebrasLinha);
}

}  // namespace quenlo
