#pragma once
// Small text routines shared by the shell and the CIOT clients, and the
// ERP's reversible text cipher (the passwords kept in the ERP's tables).
// Texts are UTF-8; "characters" are code points.
#include <functional>
#include <string>
#include <string_view>

#include "platform/text/datetime.h"

namespace quenlo {

// The last `count` characters; the whole text when it has no more.
std::string DireitaTexto(std::string_view texto, int count);
// Number of characters.
int TamanhoTexto(std::string_view texto);
// a-z turned into A-Z; every other character unchanged.
std::string MaiusculaTexto(std::string_view texto);
// Without blanks and control characters (codes up to 32) at both ends.
std::string TrimTexto(std::string_view texto);
// `valor` in fixed notation with `decimais` places ('.' separator), then '0'
// put in front until it is `largura` long; a longer text stays whole. A
// negative value gets its zeros in front of the minus sign ("00-5"): callers
// reject negative numbers before.
std::string NumeroComZeros(int largura, int decimais, double valor);
// The character repeated; empty for a count of 0 or less.
std::string RepeteCaracter(char32_t caracter, int count);
// The first `largura` characters, trimmed and pushed right with blanks:
// blanks count as (largura - characters taken), so a taken text with blanks
// at its ends comes out shorter than `largura`.
std::string AlinhaDireita(std::string_view texto, int largura);
int AnoDaData(platform::DateTime data);

// How CriptografaTexto draws the starting value of mode "C" and which key it
// uses. The defaults are the build's key and a uniform random draw.
struct CipherSetup {
  std::string_view key;                       // empty: the build's key
  std::function<int()> drawStartingValue;     // 0..255; empty: random
};

// Mode "C" enciphers, mode "D" deciphers (exactly these two letters; any
// other mode, and an empty text, give an empty result). Enciphered text is
// upper-case hexadecimal: a starting value, then one pair per character of
// the Windows-1252 form of the text. A failure (text that isn't hexadecimal,
// a text too short to hold a character) shows "Crypt:" + the failure's
// message and gives an empty result. Mode "C" lets pending window events run
// once per character.
std::string CriptografaTexto(std::string_view modo, std::string_view texto,
                             const CipherSetup& setup = {});

}  // namespace quenlo
