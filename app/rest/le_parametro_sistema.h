#pragma once
// The ERP's system parameters: rows of SIPARCOD addressed by a register
// number and a key, whose OPCAO holds the setting.
#include <string>

#include "platform/db/query.h"

namespace quenlo {

// OPCAO of the first SIPARCOD row with these NO_REG and CHAVE, run on the
// given query (the data module's auxiliary one); empty text when there is no
// such row. The query is closed afterwards, also when it fails.
std::string LeParametroSistema(platform::db::Query& consulta, int NO_REG, int CHAVE);

}  // namespace quenlo
