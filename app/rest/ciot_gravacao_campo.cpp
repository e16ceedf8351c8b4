/*
 * Writes texts into database fields. A text going into a fixed-width character column is cut to
 * the column's size in whole UTF-8 characters, so an overlong text doesn't make the write fail.
 */
#include "app/rest/ciot_gravacao_campo.h"

#include <string>

#include "platform/text/cp1252.h"

namespace quenlo {

std::string PrimeirosCaracteres(std::string_view texto, std::size_t caracteres) {
  std::size_t pos = 0;
  // Each Utf8Next call moves pos past one character. For example, 3 characters of "ação" stop
  // after "ã", 5 bytes in, so a multibyte character is never split.
  for (std::size_t n = 0; n < caracteres && pos < texto.size(); ++n) platform::Utf8Next(texto, pos);
  return std::string(texto.substr(0, pos));
}

void GravaTextoNoCampo(platform::db::Field& campo, std::string_view texto) {
  // Only fields of type 'C' with a positive size are cut. Any other field, including one of size
  // 0, gets the whole text.
  const bool larguraFixa = campo.DataType() == 'C' && campo.Size() > 0;
  campo.SetAsString(larguraFixa ? PrimeirosCaracteres(texto, static_cast<std::size_t>(campo.Size()))
                                : std::string(texto));
}

void GravaTextoSeExistir(platform::db::Table& tabela, std::string_view coluna,
                         std::string_view texto) {
  if (platform::db::Field* campo = tabela.FindField(coluna)) GravaTextoNoCampo(*campo, texto);
}

}  // namespace quenlo
