// Operation 4 through the main window on the demo ERP tree: sub-options
// that need no service run to their end.
#include <gtest/gtest.h>


#include <cstdlib>
#include <memory>

#include "app/dtm_dfe.h"
#include "tests/app/pasta_gnre.h"
#include "app/frm_dfe_principal.h"
#include "platform/clock/clock.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_erp/demo_erp_tree.h"

namespace quenlo {
namespace {

using platform::DateTime;
using testing::TempDir;

// Executa builds a data module and a main window for operation 4 with the given guide and
// sub-option, then activates the window to run it. The manual clock gives every run the same fixed
// time.
class DespachoGnreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    arvore = demo::CriaArvoreErpDemo(dir / "SIS");
  }
  void TearDown() override {
    janela.reset();
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }
  void Executa(const std::string& guia, const std::string& opcao) {
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = arvore.empresa;
    opcoes.relogio = &clock;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(opcoes);
    janela = std::make_unique<TfrmDfePrincipal>(*dm, std::vector<std::string>{arvore.empresa, "ANA", "4", guia, opcao});
    janela->FormActivate();
  }
  std::vector<std::string> Mensagens() const { return ui.MessageTexts(); }

  TempDir dir;
  demo::ArvoreErp arvore;
  platform::RecordingUi ui;
  platform::ManualClock clock{DateTime::Encode(2026, 12, 12, 9, 0, 0)};
  std::unique_ptr<Tdtm_DFE> dm;
  std::unique_ptr<TfrmDfePrincipal> janela;
};

TEST_F(DespachoGnreTest, UnknownSubOptionAfterTheGuideIsBuilt) {
  // Guide 2 prepares the monthly GNRE folder before it refuses "4", "01" or an empty sub-option.
  // The window and the module are released after each pass, so the next Executa starts clean.
  for (const char* opcao : {"4", "01", ""}) {
    SCOPED_TRACE(opcao);
    ui.Clear();
    Executa("2", opcao);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Opção inválida!"});
    EXPECT_TRUE(testing::PastaGnreMensalPreparada(arvore.empresa));
    EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
    janela.reset();
    dm.reset();
  }
}

TEST_F(DespachoGnreTest, PrintWithoutAProcessedGuideReportsAndEndsTheRun) {
  // Guide 1 with sub-option 2 prints. With no processed guide to print, it leaves one error
  // message and ends the run.
  Executa("1", "2");
  const auto textos = Mensagens();
  ASSERT_EQ(textos.size(), 1u);
  EXPECT_TRUE(textos[0].starts_with("Erro ao imprimir GNRE ")) << textos[0];
  EXPECT_TRUE(ui.Ending());
}

// The demo company has no certificate: the send fails before anything goes
// out, and the result page is shown all the same.
TEST_F(DespachoGnreTest, AFailedSendStillShowsTheResults) {
  Executa("1", "1");
  const auto textos = Mensagens();
  ASSERT_EQ(textos.size(), 1u) << ::testing::PrintToString(textos);
  EXPECT_TRUE(textos[0].starts_with("Situação Atípica encontrada no Sistema.\r\r\r")) << textos[0];
  // The failure must not end the run, and the result page must stay visible on its first tab.
  EXPECT_FALSE(janela->pgRespostas->isHidden());
  EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
  EXPECT_FALSE(ui.Ending());
}

}  // namespace
}  // namespace quenlo
