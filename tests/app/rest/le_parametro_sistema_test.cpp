#include "app/rest/le_parametro_sistema.h"

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/table_builder.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using platform::db::TableBuilder;

TEST(LeParametroSistema, OpcaoOfTheFirstMatchingRowOrEmpty) {
  testing::TempDir pasta;
  TableBuilder(pasta / "SIPARCOD.DBF")
      .Column("NO_REG", 'N', 5)
      .Column("CHAVE", 'N', 5)
      .Column("OPCAO", 'C', 254)
      .Row({14, 405, "9"})
      .Row({14, 406, "1"})
      .Row({14, 406, "2"})
      .Row({15, 406, "3"})
      .Build();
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
  EXPECT_THROW(LeParametroSistema(consulta, 14, 406), platform::Exception);
  EXPECT_FALSE(consulta.Active());
}

}  // namespace
}  // namespace quenlo
