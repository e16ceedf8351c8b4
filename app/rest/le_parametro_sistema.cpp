/*
 * Reads one system parameter with a fresh statement on a shared query, closing it before use and,
 * through a scope guard, on every exit, exceptions included.
 */
#include "app/rest/le_parametro_sistema.h"

#include <string>

namespace quenlo {

std::string LeParametroSistema(platform::db::Query& consulta, int NO_REG, int CHAVE) {
  struct FechaNoFim {
    platform::db::Query& consulta;
    ~FechaNoFim() { consulta.Close(); }
  } fecha{consulta};
  consulta.Close();
  consulta.SetSql("SELECT * FROM SIPARCOD WHERE NO_REG = " + std::to_string(NO_REG) +
                  " AND CHAVE = " + std::to_string(CHAVE));
  consulta.Open();
  if (consulta.Eof()) return {};
  return consulta.FieldByName("OPCAO").AsString();
}

}  // namespace quenlo
