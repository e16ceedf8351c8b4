/*
 * Tests LeParametroSistema, which reads OPCAO from SIPARCOD for a NO_REG and CHAVE pair through
 * the caller's query and leaves that query closed, even on error.
 */
#include "app/rest/le_parametro_sistema.h"

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo {
namespace {

using erp_tables::ErpTableWriter;

TEST(LeParametroSistema, OpcaoOfTheFirstMatchingRowOrEmpty) {
  testing::TempDir pasta;
  // Two rows share 14/406, so the first one written, "1", must win. The row 15/406 shows that both
  // keys take part in the match.
  ErpTableWriter("SIPARCOD", pasta.Path())
      .Row({{"NO_REG", 14}, {"CHAVE", 405}, {"OPCAO", "9"}})
      .Row({{"NO_REG", 14}, {"CHAVE", 406}, {"OPCAO", "1"}})
      .Row({{"NO_REG", 14}, {"CHAVE", 406}, {"OPCAO", "2"}})
      .Row({{"NO_REG", 15}, {"CHAVE", 406}, {"OPCAO", "3"}})
      .Write();
  platform::db::Connection conexao(pasta.Path());
  conexao.Connect();
  platform::db::Query consulta(conexao);
  const struct {
    int noReg, chave;
    const char* opcao;
  } casos[] = {{14, 406, "1"}, {14, 405, "9"}, {15, 406, "3"}, {14, 407, ""}, {0, 0, ""}};
  for (const auto& caso : casos) {
    EXPECT_EQ(LeParametroSistema(consulta, caso.noReg, caso.chave), caso.opcao) << caso.noReg << "/" << caso.chave;
    EXPECT_FALSE(consulta.Active());
  }
}

TEST(LeParametroSistema, ClosesTheQueryWhenTheTableIsMissing) {
  testing::TempDir pasta;
  platform::db::Connection conexao(pasta.Path());
  conexao.Connect();
  platform::db::Query consulta(conexao);
  // With no SIPARCOD table the call throws, yet the query is still left inactive.
  EXPECT_THROW(LeParametroSistema(consulta, 14, 406), platform::Exception);
  EXPECT_FALSE(consulta.Active());
}

}  // namespace
}  // namespace quenlo
