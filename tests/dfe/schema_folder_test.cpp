/*
 * Tests LocalizarArquivoSchema, which looks for "<name>_v<version>.xsd" in PathSchemas. It returns
 * the exact file, ignoring case, or else the highest lower version whose prefix matches exactly,
 * and writes the version found back. The folder's file list is read once and kept until
 * PathSchemas is set to another folder. An endpoint lookup whose service has a schema takes that
 * schema's version. The helpers that read and format version texts are checked too.
 */
#include <gtest/gtest.h>

#include "dfe/exceptions.h"
#include "tests/dfe/componente_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

class SchemaFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture has three versioned files, one without a version, a prefix that differs in case,
    // and a non-.xsd file.
    for (const char* nome : {"evento_v1.00.xsd", "evento_v1.50.xsd", "evento_v2.00.xsd",
                             "evento.xsd", "Evento_v1.70.xsd", "leiame.txt"})
      WriteFileBytes(pasta / nome, "<xs:schema/>");
    dfe->Configuracoes().Arquivos().SetPathSchemas(pasta.Path());
  }
  TempDir pasta;
  std::unique_ptr<TComponenteTeste> dfe = Criar<TComponenteTeste>();
};

TEST_F(SchemaFolder, ExactFileOrTheBestLowerVersion) {
  struct Case {
    const char* schema;
    double pedida;
    const char* arquivo;  // "" when none
    double versao;
  } cases[] = {
      {"evento", 1.50, "evento_v1.50.xsd", 1.50},
      {"EVENTO", 2.00, "evento_v2.00.xsd", 2.00},  // exact name: any case
      {"evento", 1.80, "evento_v1.50.xsd", 1.50},  // "Evento_v1.70" has another prefix
      {"evento", 9.00, "evento_v2.00.xsd", 2.00},
      {"evento", 0.90, "", 0},
      {"evento", 0, "evento.xsd", 0},
      {"outro", 1.00, "", 0},
  };
  for (const Case& c : cases) {
    double versao = c.pedida;
    const std::string achado = dfe->LocalizarArquivoSchema(c.schema, versao);
    EXPECT_EQ(achado, *c.arquivo ? pasta / c.arquivo : std::string()) << c.schema << c.pedida;
    EXPECT_DOUBLE_EQ(versao, c.versao) << c.schema << c.pedida;
  }
  // An empty schema name returns "" and leaves the version at 3.0, whereas a schema with no match
  // sets it to 0.
  double versao = 3.0;
  EXPECT_EQ(dfe->LocalizarArquivoSchema("", versao), "");
  EXPECT_DOUBLE_EQ(versao, 3.0);
}

TEST_F(SchemaFolder, AnEmptyFolderIsAnError) {
  TempDir vazia;
  dfe->Configuracoes().Arquivos().SetPathSchemas(vazia.Path());
  double versao = 1.0;
  try {
    dfe->LocalizarArquivoSchema("evento", versao);
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Nenhum arquivo de Schema encontrado na pasta: \r\n" + vazia.Path() + "/");
  }
}

TEST_F(SchemaFolder, TheListIsKeptUntilTheFolderChanges) {
  double versao = 3.0;
  EXPECT_EQ(dfe->LocalizarArquivoSchema("evento", versao), pasta / "evento_v2.00.xsd");
  WriteFileBytes(pasta / "evento_v3.00.xsd", "");
  versao = 3.0;
  // The v3.00 file written after the first lookup is not seen, because the list is still cached.
  EXPECT_EQ(dfe->LocalizarArquivoSchema("evento", versao), pasta / "evento_v2.00.xsd");

  TempDir outra;
  WriteFileBytes(outra / "evento_v2.50.xsd", "");
  dfe->Configuracoes().Arquivos().SetPathSchemas(outra.Path());
  versao = 3.0;
  EXPECT_EQ(dfe->LocalizarArquivoSchema("evento", versao), outra / "evento_v2.50.xsd");
  dfe->Configuracoes().Arquivos().SetPathSchemas(pasta.Path());
  versao = 3.0;
  // Setting a different folder and then the first one again forces a reread, so v3.00 is now
  // found.
  EXPECT_EQ(dfe->LocalizarArquivoSchema("evento", versao), pasta / "evento_v3.00.xsd");
}

TEST_F(SchemaFolder, TheSchemaRefinesTheVersionOfAnEndpointLookup) {
  // The schemas map links the Recepcao service to the "evento" schema.
  dfe->schemas["Recepcao"] = "evento";
  dfe->Configuracoes().WebServices().SetParams("[Teste_PE_P]\nRecepcao_3.00=https://h/r\n");
  double versao = 3.00;
  std::string url;
  dfe->LerServicoDeParams("Teste", "PE", taProducao, "Recepcao", versao, url);
  EXPECT_EQ(url, "https://h/r");
  // The 3.00 key supplies the URL, but the version drops to 2.00, the best schema file not above
  // 3.00.
  EXPECT_DOUBLE_EQ(versao, 2.00);
}

TEST(SchemaFileNames, VersionTextOfAFileName) {
  auto dfe = Criar<TComponenteTeste>();
  struct Case {
    const char* nome;
    const char* versao;
  } cases[] = {{"evento_v1.00.xsd", "1.00"}, {"a_v2.00b.xsd", "2.00b"}, {"a_v3.1x", "3.1"},
               {"semversao.xsd", ""}};
  for (const Case& c : cases) EXPECT_EQ(dfe->VersaoDoNomeArquivoSchema(c.nome), c.versao);
  // A comma is accepted as the decimal mark, and text that is not a number gives 0.
  EXPECT_DOUBLE_EQ(dfe->TextoParaVersaoSchema("1,50"), 1.5);
  EXPECT_DOUBLE_EQ(dfe->TextoParaVersaoSchema("x"), 0);
  EXPECT_EQ(dfe->FormatarVersaoSchema(2), "2.00");
  // Version 0 formats as empty, matching "no version".
  EXPECT_EQ(dfe->FormatarVersaoSchema(0), "");
}

}  // namespace
}  // namespace quenlo::testing
