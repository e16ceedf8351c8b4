#pragma once
// Options of the string-built XML writer, with their defaults.
#include <string>

namespace quenlo {

// The alert template every component's configuration exposes.
inline constexpr const char* kFormatoAlertaPadrao =
    "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

struct TGeradorOpcoes {
  char DecimalChar = '.';            // separator written in decimal fields
  bool SomenteValidar = false;       // check and collect alerts, write nothing
  bool IdentarXML = false;           // one element per line, indented
  bool RetirarEspacos = true;        // collapse double blanks in values
  bool RetirarAcentos = true;        // replace accented letters in values
  int FNivelIdentacao = 0;           // current indentation level
  int TamanhoIdentacao = 3;          // blanks per indentation level
  bool SuprimirDecimais = false;     // whole decimal values without decimals
  bool TagVaziaNoFormatoResumido = true;  // empty required element as <tag/>
  std::string FormatoAlerta = kFormatoAlertaPadrao;
  std::string QuebraLinha;           // replaces line breaks inside values
};

}  // namespace quenlo
