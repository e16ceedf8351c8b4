/*
 * Turns one "name:value|name:value" text into a list of "name=value" lines and answers lookups by
 * name. SetAsString is the only writer of the list. TemParametro, ValorParametro and ParamTemValor
 * all go through Indice, which scans the lines in order and compares names without regard to case.
 */
#include "services/ane/fisc_ane_config_params.h"

#include <algorithm>

#include "platform/text/ascii.h"

namespace quenlo {

void TFiscANeConfigParams::SetAsString(const std::string& valor) {
  // The incoming text is compared before trimming, while the stored text is already trimmed.
  if (valor == FAsString) return;
  FAsString = platform::Trim(valor);
  std::string texto = FAsString;
  // Every ':' becomes '=', including any inside a value, so "url:a:b" is stored as "url=a=b" and
  // its value reads back as "a=b".
  std::replace(texto.begin(), texto.end(), ':', '=');
  // Strict splitting: every "|" separates, empty pieces included.
  std::size_t inicio = 0;
  // A text without '|' gives one piece, and "a:1||b:2" gives three: "a=1", "" and "b=2".
  for (;;) {
    const std::size_t barra = texto.find('|', inicio);
    FLinhas.push_back(texto.substr(inicio, barra == std::string::npos ? std::string::npos
                                                                         : barra - inicio));
    if (barra == std::string::npos) break;
    inicio = barra + 1;
  }
}

long TFiscANeConfigParams::Indice(const std::string& nome) const {
  for (std::size_t i = 0; i < FLinhas.size(); ++i) {
    const std::size_t igual = FLinhas[i].find('=');
    // The name is the text before the first '=', or the whole line when it has none; it is not
    // trimmed, so "a =1" is named "a ".
    const std::string chave = igual == std::string::npos ? FLinhas[i] : FLinhas[i].substr(0, igual);
    // The first match wins, so a later line with the same name is never reached.
    if (platform::EqualsIgnoreCase(chave, nome)) return static_cast<long>(i);
  }
  return -1;
}

bool TFiscANeConfigParams::TemParametro(const std::string& nome) const {
  return Indice(platform::Trim(nome)) >= 0;
}

std::string TFiscANeConfigParams::ValorParametro(const std::string& nome) const {
  const long i = Indice(nome);
  if (i < 0) return {};
  const std::string& linha = FLinhas[static_cast<std::size_t>(i)];
  const std::size_t igual = linha.find('=');
  // A line with no '=' counts as present but gives an empty value, the same as an absent entry.
  return igual == std::string::npos ? std::string() : linha.substr(igual + 1);
}

bool TFiscANeConfigParams::ParamTemValor(const std::string& nome, const std::string& valor) const {
  // An empty `valor` is found in any text, so it gives true even when the entry is absent.
  return platform::LowerAscii(ValorParametro(nome)).find(platform::LowerAscii(valor)) !=
         std::string::npos;
}

}  // namespace quenlo
