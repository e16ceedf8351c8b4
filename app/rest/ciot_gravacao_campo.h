#pragma once
// Writing reply texts into ERP columns of fixed width. A service's message can
// be longer than the column; it is cut to the column's width (whole
// characters) instead of making the whole store fail, which would lose the
// protocol and CIOT number written beside it.
#include <string>
#include <string_view>

#include "platform/db/field.h"
#include "platform/db/table.h"

namespace quenlo {

// The first `caracteres` characters of a UTF-8 text.
std::string PrimeirosCaracteres(std::string_view texto, std::size_t caracteres);

void GravaTextoNoCampo(platform::db::Field& campo, std::string_view texto);

// The column when the table has it, else nothing is written.
void GravaTextoSeExistir(platform::db::Table& tabela, std::string_view coluna,
                         std::string_view texto);

}  // namespace quenlo
