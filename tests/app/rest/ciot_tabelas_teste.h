#pragma once
// ERP tables of a CIOT transport operation for the CIOT client tests:
// SOPTRANS (one operation, NO_LAN 1001), SIMOTOR, CLIENTES, SOPTPAG and
// SIESTTRA, each with a default row whose columns a test may override.
#include <map>
#include <string>
#include <vector>

#include "platform/db/table_builder.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo::testing {

using ValoresLinha = std::map<std::string, platform::db::Cell>;

struct TabelasCiot {
  ValoresLinha operacao{};                               // overrides of the SOPTRANS row
  std::vector<ValoresLinha> pagamentos{ValoresLinha{}};  // one SOPTPAG row each
  ValoresLinha transportador{};                          // overrides of the SIESTTRA row
  std::map<std::string, int> largurasOperacao{};         // SOPTRANS columns narrower than the ERP's
};

// Writes the tables into `pasta` (replacing them).
void CriaTabelasCiot(const std::string& pasta, const TabelasCiot& tabelas = {});

}  // namespace quenlo::testing
