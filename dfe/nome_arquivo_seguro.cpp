/*
 * Copies the name and replaces each byte that could lead out of a single file name; every other
 * byte, UTF-8 included, passes through unchanged.
 */
#include "dfe/nome_arquivo_seguro.h"

namespace quenlo {

std::string NomeArquivoSeguro(std::string_view nome) {
  std::string seguro(nome);
  for (char& c : seguro)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == ':') c = '_';
  if (seguro == "." || seguro == "..") seguro = "_";
  return seguro;
}

}  // namespace quenlo
