#pragma once
// Text filters for field values: the writer's filter (accents, XML escaping,
// blanks, line breaks) and the reader's one (the same without escaping).
// Texts are UTF-8.
#include <string>
#include <string_view>

namespace quenlo {

// Cleans a value before it is written into an XML element:
// 1. with `retirarAcentos`, accented letters become plain ones and every
//    other character outside printable ASCII, LF and CR becomes a blank;
//    without it, only the control characters XML 1.0 forbids become blanks;
// 2. characters Windows-1252 can't hold become "?", and & < > " ' are escaped;
// 3. with `retirarEspacos`, runs of blanks collapse to one;
// 4. with `substituirQuebrasLinha`, CRLF/CR/LF become `quebraDeLinha`;
// 5. leading and trailing blanks and control characters are trimmed.
std::string LimparTextoXml(bool retirarEspacos, std::string_view texto, bool retirarAcentos = true,
                           std::string_view quebraDeLinha = "", bool substituirQuebrasLinha = true);

// The reader's filter: steps 1, 3, 4 and 5 above, with no escaping and no
// code-page conversion.
std::string LimparConteudoXml(bool retirarEspacos, std::string_view texto,
                              bool retirarAcentos = true, std::string_view quebraDeLinha = "",
                              bool substituirQuebrasLinha = true);

// The plain letter of an accented Latin-1 letter (À -> A, ç -> c, ß -> B,
// ÷ -> /); 0 when the character has no entry.
char PlainLetterOf(char32_t c);

}  // namespace quenlo
