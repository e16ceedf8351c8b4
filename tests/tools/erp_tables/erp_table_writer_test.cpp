// The ERP tables as the demo tree and the tests write them: the values the
// program stores must fit whole, and a test's older or odd table changes
// only what it asks for.
#include "tools/erp_tables/erp_table_writer.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/table.h"
#include "platform/path/path.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using erp_tables::ErpTableWriter;
using testing::TempDir;

// One stored value: the table, the column, and the text the program writes into it.
struct Guardado {
  const char* tabela;
  const char* coluna;
  const char* valor;
};

// What a row stores and what the program later reads from it.
TEST(ErpTableLayouts, ValuesTheProgramStoresFitWhole) {
  // Each value has the length and shape the program produces; a column too narrow would cut it,
  // and the read-back comparison would then fail.
  const Guardado casos[] = {
      {"SGTIN", "STATUS", "9490"},                          // reply codes have four digits
      {"DADOS2", "SEGUR_TIPO", "02"},                       // ELT
      {"DADOS2", "IPEF_TIPO", "02"},
      {"SICRTC", "SEG_AVERB", "06513102600000004200135001000000042001234567"},
      {"SOPTRANS", "DOCCONTR", "123.456.789-09"},
      {"SOPTRANS", "DOCCONTA", "33.444.555/0001-72"},  // digits taken from the punctuated text
      {"SOPTRANS", "DOCDEST", "44.555.666/0001-10"},
      {"SOPTRANS", "CEPORIG", "01001-000"},
      {"SOPTRANS", "CEPDEST", "30110-000"},
      {"SOPTRANS", "PLACA", "ABC-1D23"},  // the dash is dropped when sent
      {"SOPTRANS", "PLACA5", "XYZ-9876"},
      {"SOPTRANS", "TIPO_CARGA", "CARGA_GRANEL_PRESSURIZADA"},
      {"SOPTRANS", "STATUS", "Operação recebida e processada com sucesso pela Ailog"},
      {"SOPTPAG", "TPPAGTO", "CONTA_DE_PAGAMENTO"},
      {"SOPTPAG", "INDENT_PIX", "E1234567820261220ABCDEF0123456789"},
      {"CIOTPSP", "HASH_IPEF", "TOKEN-DA-LINHA"},
  };
  // Every case writes a one-row table into its own temporary folder, opens it through the
  // program's database layer, and reads the column back as text, which must equal the value in
  // full.
  for (const Guardado& caso : casos) {
    SCOPED_TRACE(std::string(caso.tabela) + "." + caso.coluna);
    TempDir pasta;
    ErpTableWriter(caso.tabela, pasta.Path()).Row({{caso.coluna, caso.valor}}).Write();
    platform::db::Connection conexao(pasta.Path());
    conexao.Connect();
    platform::db::Table tabela(conexao);
    tabela.SetTableName(caso.tabela);
    tabela.Open();
    EXPECT_EQ(tabela.FieldByName(caso.coluna).AsString(), caso.valor);
  }
}

// One writer variation: a label for the trace, the table, the change made to the writer before
// Write, and the check run on the reopened table together with its folder.
struct Variante {
  const char* nome;
  const char* tabela;
  std::function<void(ErpTableWriter&)> muda;
  std::function<void(const TempDir&, platform::db::Table&)> confere;
};

TEST(ErpTableWriter, AVariantChangesOnlyWhatItAsks) {
  // Selects a tag and opens the table; the checks pass an empty tag to open without naming one,
  // and a tag that no longer exists makes the open throw DbError.
  const auto abre = [](platform::db::Table& t, const char* tag) {
    t.SetIndexName(tag);
    t.Open();
  };
  const Variante casos[] = {
      {"a column dropped takes its tags along", "ITEM", [](ErpTableWriter& w) { w.WithoutColumn("descricao"); },
       [&](const TempDir&, platform::db::Table& t) {
         // The column was named in lower case and was still dropped, so names match regardless of
         // case; the SIDESCIT tag goes with it, while the CODITEM tag still opens.
         EXPECT_THROW(abre(t, "SIDESCIT"), platform::db::DbError);
         abre(t, "CODITEM");
         EXPECT_FALSE(t.FieldExists("DESCRICAO"));
         EXPECT_TRUE(t.FieldExists("EAN_UNPRO"));
       }},
      {"a column dropped keeps the tags that don't name it", "SIMDFE",
       [](ErpTableWriter& w) { w.WithoutColumn("MAVE_PROTO"); },
       [&](const TempDir&, platform::db::Table& t) {
         // MAVE_PROTO is gone, but the SIMDFE tag still opens because it does not use that column.
         abre(t, "SIMDFE");
         EXPECT_FALSE(t.FieldExists("MAVE_PROTO"));
         EXPECT_TRUE(t.FieldExists("MAVE_DTCHA"));
       }},
      {"a narrower column", "SICRTC", [](ErpTableWriter& w) { w.WithWidth("SEG_AVERB", 20); },
       [&](const TempDir&, platform::db::Table& t) {
         // Only SEG_AVERB shrinks to 20; CH_CTE keeps its width of 44.
         abre(t, "SICODCRT");
         EXPECT_EQ(t.FieldByName("SEG_AVERB").Size(), 20);
         EXPECT_EQ(t.FieldByName("CH_CTE").Size(), 44);
       }},
      {"no tags", "SICRTC", [](ErpTableWriter& w) { w.WithoutTags(); },
       [&](const TempDir& pasta, platform::db::Table& t) {
         // Without tags, no SICRTC.CDX is written, and the table opens with an empty tag.
         EXPECT_FALSE(platform::FileExists(pasta / "SICRTC.CDX"));
         abre(t, "");
       }},
      {"tags in a listed index file", "SICRTC", [](ErpTableWriter& w) { w.WithTagsInFile("SICODCRT.CDX"); },
       [&](const TempDir& pasta, platform::db::Table& t) {
         // The tags live only in SICODCRT.CDX: the tag is unknown until that file is listed in
         // IndexFiles, and after that it finds the row written for SICRTC in the loop.
         EXPECT_FALSE(platform::FileExists(pasta / "SICRTC.CDX"));
         EXPECT_THROW(abre(t, "SICODCRT"), platform::db::DbError);
         t.IndexFiles() = {"SICODCRT.CDX"};
         abre(t, "SICODCRT");
         EXPECT_TRUE(t.Locate("CODIGO_CRT;SERIE_CRT", {platform::db::FieldValue::FromText("000042"),
                                                        platform::db::FieldValue::FromText("1")}));
       }},
      {"a column that takes NULL", "SGTIN", [](ErpTableWriter& w) { w.WithNullable("GTIN"); },
       [&](const TempDir&, platform::db::Table& t) {
         // The empty row leaves the nullable GTIN reading back as NULL.
         abre(t, "");
         EXPECT_TRUE(t.FieldByName("GTIN").IsNull());
       }},
  };
  for (const Variante& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TempDir pasta;
    ErpTableWriter escritor(caso.tabela, pasta.Path());
    caso.muda(escritor);
    // SICRTC cases get the row CODIGO_CRT "000042" with SERIE_CRT "1", the pair the listed-index
    // case locates; other tables get a row with no cells given.
    if (std::string(caso.tabela) == "SICRTC")
      escritor.Row({{"CODIGO_CRT", "000042"}, {"SERIE_CRT", "1"}});
    else
      escritor.Row({});
    escritor.Write();
    platform::db::Connection conexao(pasta.Path());
    conexao.Connect();
    platform::db::Table tabela(conexao);
    tabela.SetTableName(caso.tabela);
    caso.confere(pasta, tabela);
  }
}

// A misspelt name must not leave the structure as it was.
TEST(ErpTableWriter, NamesThatAreNoColumnOfTheTableAreRefused) {
  // Each use reaches the misspelt SEG_AVERBX through a different entry point, including a Row
  // whose first cell is valid; every one of them must throw the same message.
  const std::function<void(ErpTableWriter&)> usos[] = {
      [](ErpTableWriter& w) { w.WithoutColumn("SEG_AVERBX"); },
      [](ErpTableWriter& w) { w.WithWidth("SEG_AVERBX", 20); },
      [](ErpTableWriter& w) { w.WithNullable("SEG_AVERBX"); },
      [](ErpTableWriter& w) { w.Row({{"CODIGO_CRT", "000042"}, {"SEG_AVERBX", "1"}}); },
  };
  for (const auto& uso : usos) {
    TempDir pasta;
    // A new writer for each use, so one refusal cannot carry over into the next.
    ErpTableWriter escritor("SICRTC", pasta.Path());
    EXPECT_EQ(testing::MessageOf<platform::Exception>([&] { uso(escritor); }),
              "Coluna SEG_AVERBX não existe em SICRTC");
  }
  // An unknown table is refused while the writer is being built, before Write can be called.
  EXPECT_EQ(testing::MessageOf<platform::Exception>([] { ErpTableWriter("SIXPTO", "/tmp"); }),
            "Tabela do ERP sem estrutura conhecida: SIXPTO");
}

}  // namespace
}  // namespace quenlo
