/*
 * Nesting check, bounded parse and leading-zero removal over JSON text; the first and last share
 * one walk that skips string literals, honouring backslash escapes, and hands every other position
 * to a callback that can stop it early.
 */
#include "app/rest/json_limitado.h"

#include <string>

namespace quenlo {
namespace {

bool Digito(char c) { return c >= '0' && c <= '9'; }

// Walks `texto` calling `fora(pos)` for every character outside strings.
template <typename Fora>
void PercorreForaDeTextos(std::string_view texto, Fora fora) {
  bool dentro = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (dentro) {
      // A backslash skips the next character, so an escaped quote doesn't end the string; an
      // unterminated string hides the rest of the text.
      if (c == '\\') ++i;
      else if (c == '"') dentro = false;
    } else if (c == '"') {
      dentro = true;
    } else if (!fora(i)) {
      return;
    }
  }
}

}  // namespace

bool ProfundidadeJsonAceitavel(std::string_view texto, int limite) {
  int nivel = 0;
  bool aceitavel = true;
  PercorreForaDeTextos(texto, [&](std::size_t i) {
    const char c = texto[i];
    if (c == '[' || c == '{') {
      // The walk stops at the first opening past the limit: with limit 2, "[[[" fails at the third
      // '['.
      if (++nivel > limite) aceitavel = false;
    } else if (c == ']' || c == '}') {
      --nivel;
    }
    return aceitavel;
  });
  return aceitavel;
}

nlohmann::ordered_json LeJsonLimitado(std::string_view texto) {
  if (!ProfundidadeJsonAceitavel(texto)) return nlohmann::ordered_json::value_t::discarded;
  // With no callback and exceptions off, invalid text comes back as a discarded value rather than
  // throwing.
  return nlohmann::ordered_json::parse(texto, nullptr, false);
}

std::string NumerosSemZerosAEsquerda(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  std::size_t copiado = 0;
  PercorreForaDeTextos(texto, [&](std::size_t i) {
    // A number starts at a digit not preceded by part of another number.
    if (i < copiado || !Digito(texto[i])) return true;
    const char antes = i > 0 ? texto[i - 1] : ' ';
    if (Digito(antes) || antes == '.' || antes == 'e' || antes == 'E' || antes == '+') return true;
    std::size_t fim = i;
    while (fim + 1 < texto.size() && texto[fim] == '0' && Digito(texto[fim + 1])) ++fim;
    saida.append(texto.substr(copiado, i - copiado));
    // Copying resumes at fim, so the zeros before it are left out; positions below copiado are
    // ignored by the check above.
    copiado = fim;
    return true;
  });
  saida.append(texto.substr(copiado));
  return saida;
}

}  // namespace quenlo
