/*
 * Left-pads texts with zeros to a fixed width; only CompletarOuCortar also cuts longer ones.
 */
#include "dfe/xml/validador_texto.h"

namespace quenlo::validador {

std::string CompletarOuCortar(std::string_view texto, std::size_t tamanho) {
  if (texto.size() >= tamanho) return std::string(texto.substr(0, tamanho));
  // "123" to width 5 gives "00123".
  return std::string(tamanho - texto.size(), '0') + std::string(texto);
}

std::string Completar(std::string_view texto, std::size_t tamanho) {
  if (texto.size() >= tamanho) return std::string(texto);
  return std::string(tamanho - texto.size(), '0') + std::string(texto);
}

}  // namespace quenlo::validador
