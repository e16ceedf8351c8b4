#include "dfe/xml/validador_texto.h"

namespace quenlo::validador {

bool EhDigito(char c) { return c >= '0' && c <= '9'; }

bool EhLetraOuDigito(char c) {
  return EhDigito(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool SoDigitos(std::string_view texto) {
  for (char c : texto)
    if (!EhDigito(c)) return false;
  return true;
}

bool SoLetrasEDigitos(std::string_view texto) {
  for (char c : texto)
    if (!EhLetraOuDigito(c)) return false;
  return true;
}

std::string ApenasDigitos(std::string_view texto) {
  std::string saida;
  for (char c : texto)
    if (EhDigito(c)) saida += c;
  return saida;
}

std::string ApenasLetrasEDigitos(std::string_view texto) {
  std::string saida;
  for (char c : texto)
    if (EhLetraOuDigito(c)) saida += c;
  return saida;
}

std::string CompletarOuCortar(std::string_view texto, std::size_t tamanho) {
  if (texto.size() >= tamanho) return std::string(texto.substr(0, tamanho));
  return std::string(tamanho - texto.size(), '0') + std::string(texto);
}

std::string Completar(std::string_view texto, std::size_t tamanho) {
  if (texto.size() >= tamanho) return std::string(texto);
  return std::string(tamanho - texto.size(), '0') + std::string(texto);
}

}  // namespace quenlo::validador
