/*
 * Tests the GNRE operation against a real LFGNRE table in a temporary company folder. The fixture
 * fixes the clock at 10 May 2026. It writes two rows: code 1, authorized on 15 March 2026 with
 * control number 111, and code 2, which holds only its code. Each test builds a fresh
 * TOperacaoGNRE over the shared data module, GNRE component and memos. It then checks the month
 * folder, the guide file name, the folders and file moves, and the messages the recording UI
 * captured.
 */
#include "app/gnre/operacao_gnre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/dtm_dfe.h"
#include "dfe/criar.h"
#include "platform/clock/clock.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo {
namespace {

namespace fs = std::filesystem;
using erp_tables::ErpTableWriter;
using platform::DateTime;
using platform::db::Cell;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// One offscreen QApplication for the test program: the memos are widgets.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals that would dangle after SetUp returns.
    static int argc = 1;
    static char name[] = "operacao_gnre_test";
    static char* argv[] = {name, nullptr};
    // The folder's test files share one program: one QApplication for all.
    if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
  }
  // When another test file created the instance, application_ stays empty and this reset does
  // nothing.
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};

// Runs during static initialization, so the environment is registered before main runs the tests;
// gtest owns and deletes the environment object.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class OperacaoGnreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recording UI is made current before the data module exists, so anything reported while
    // it is built is captured rather than shown.
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    platform::ForceDirectories(empresa);
    testing::WriteFileBytes(dir / "SIS/TABRIX.INI", "[GERAL]\r\n");
    // Points the program folder at the temp dir, where the SIS/TABRIX.INI written above is found.
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = empresa;
    opcoes.relogio = &clock;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(opcoes);
    dm->sPath_Empresa = empresa;
    // Row 2 has no DATA_AUT, NUM_GNRE or CHAVE_GNR, which is what makes it count as not yet
    // processed in the tests.
    ErpTableWriter("LFGNRE", empresa)
        .Row({{"CODIGO_GNR", 1},
              {"RECIBO", "2600000123"},
              {"CHAVE_GNR", "85800000001"},
              {"NUM_GNRE", "111"},
              {"DATA_AUT", DateTime::Encode(2026, 3, 15, 14, 5, 0)}})
        .Row({{"CODIGO_GNR", 2}})
        .Write();
    // Connects only after LFGNRE.DBF has been written into the company folder.
    dm->AdsConnection1.SetPath(empresa);
    dm->AdsConnection1.Connect();
  }
  void TearDown() override {
    // The data module goes first, while the recording UI is still current.
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }
  TOperacaoGNRE Operacao(const std::string& codigo) {
    // The code is passed as text, so a test can hand in anything, including a string that is not a
    // number.
    return TOperacaoGNRE(*dm, *gnre, pastaGnre, codigo, &dados, &resp, &respWS);
  }

  TempDir dir;
  std::string empresa = dir / "SIS/FIRMA01";
  std::string pastaGnre = empresa + "/GNRE";
  platform::RecordingUi ui;
  // 10 May 2026 is why every unprocessed or unknown code expects the month "202605".
  platform::ManualClock clock{DateTime::Encode(2026, 5, 10, 9, 0, 0)};
  std::unique_ptr<Tdtm_DFE> dm;
  std::unique_ptr<TFiscGNRE> gnre = Criar<TFiscGNRE>();
  QPlainTextEdit dados, resp, respWS;
};

TEST_F(OperacaoGnreTest, MonthFolderFollowsTheProcessingDate) {
  struct Caso {
    const char* codigo;
    const char* mes;
  } casos[] = {
      {"1", "202603"},  // processed in March: its documents are there
      {"2", "202605"},  // not processed yet: the current month
      {"9", "202605"},  // no row
      {"1 OR 1=1", "202605"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(Operacao(c.codigo).MesReferenciaGNRE(), c.mes);
  }
  // None of these lookups, including the failing ones, may show a message.
  EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(OperacaoGnreTest, GuideFileNameFromItsControlNumber) {
  // The name is NUM_GNRE followed by "-guia.xml", so row 1's "111" gives "111-guia.xml"; a code
  // with no row gives an empty name.
  EXPECT_EQ(Operacao("1").NomeArquivoGuiaGNRE(), "111-guia.xml");
  EXPECT_EQ(Operacao("9").NomeArquivoGuiaGNRE(), "");
}

TEST_F(OperacaoGnreTest, QueryFailuresShowTheirMessages) {
  // Deleting the table file between disconnect and reconnect makes both queries fail. Each must
  // return an empty string and show exactly one message.
  dm->AdsConnection1.Disconnect();
  fs::remove(empresa + "/LFGNRE.DBF");
  dm->AdsConnection1.Connect();
  EXPECT_EQ(Operacao("1").MesReferenciaGNRE(), "");
  EXPECT_EQ(Operacao("1").NomeArquivoGuiaGNRE(), "");
  const auto textos = ui.MessageTexts();
  ASSERT_EQ(textos.size(), 2u);
  // rfind(prefix, 0) == 0 is a starts-with test, since the rest of the message carries the
  // database error text.
  EXPECT_EQ(textos[0].rfind("Erro ao consultar mês referência da GNRE. ", 0), 0u) << textos[0];
  EXPECT_EQ(textos[1].rfind("Erro ao consultar GNRE ", 0), 0u) << textos[1];
}

TEST_F(OperacaoGnreTest, MovesOnlyFilesEndingWithThePattern) {
  const std::string origem = dir / "origem", destino = dir / "destino";
  // A directory whose name ends in "-guia.xml" checks that only files are moved.
  platform::ForceDirectories(origem + "/sub-guia.xml");  // a folder is never moved
  platform::ForceDirectories(destino);
  for (const char* nome : {"111-guia.xml", "222-guia.xml", "2600-rec.xml", "2600-ped-rec.xml", "x-guia.xml.bak"})
    WriteFileBytes(origem + "/" + nome, std::string("novo ") + nome);
  // A file already at the destination must be overwritten: "antigo" ends up replaced by "novo
  // 111-guia.xml".
  WriteFileBytes(destino + "/111-guia.xml", "antigo");

  // The pattern is matched as a suffix. A destination with a trailing backslash and a pattern with
  // a leading "*" behave the same as the plain forms.
  TOperacaoGNRE::MoveArquivosGNRE(origem, destino + "\\", "-guia.xml");
  TOperacaoGNRE::MoveArquivosGNRE(origem, destino, "*-rec.xml");

  for (const char* nome : {"111-guia.xml", "222-guia.xml", "2600-rec.xml", "2600-ped-rec.xml"}) {
    SCOPED_TRACE(nome);
    EXPECT_FALSE(fs::exists(origem + "/" + nome));
    EXPECT_EQ(ReadFileBytes(destino + "/" + nome), std::string("novo ") + nome);
  }
  // "x-guia.xml.bak" contains the pattern but does not end with it, so it stays.
  EXPECT_TRUE(fs::exists(origem + "/x-guia.xml.bak"));
  EXPECT_TRUE(fs::is_directory(origem + "/sub-guia.xml"));
}

TEST_F(OperacaoGnreTest, FoldersFollowTheMonthSetting) {
  struct Caso {
    int codigo;
    bool separar;
    const char* pasta;
  } casos[] = {{1, true, "/202603"}, {2, true, "/202605"}, {1, false, ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pasta);
    // The setting lives on the shared GNRE component and persists between cases, so each case sets
    // it again.
    gnre->Configuracoes().Arquivos().SetSepararPorMes(c.separar);
    const std::string pasta = Operacao(std::to_string(c.codigo)).PreparaPastasGNRE();
    const std::string nativa = pastaGnre + c.pasta;
    EXPECT_EQ(PastaNativaGNRE(pasta), nativa);
    // The XML and LOG subfolders must exist whichever folder was chosen.
    EXPECT_TRUE(fs::is_directory(nativa + "/XML"));
    EXPECT_TRUE(fs::is_directory(nativa + "/LOG"));
  }
}

TEST_F(OperacaoGnreTest, PrintWithoutTheDocumentShowsTheError) {
  // Code 1 exists, but no guide XML was ever written, so printing fails and shows exactly one
  // message.
  Operacao("1").ImprimeGNRE();
  const auto textos = ui.MessageTexts();
  ASSERT_EQ(textos.size(), 1u);
  EXPECT_EQ(textos[0].rfind("Erro ao imprimir GNRE ", 0), 0u) << textos[0];
}

}  // namespace
}  // namespace quenlo
