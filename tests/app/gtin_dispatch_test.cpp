// Operations 5 and 6 through the main window's dispatch, on the demo ERP tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

#include "app/dtm_dfe.h"
#include "app/frm_dfe_principal.h"
#include "app/gtin/frm_consulta_lote_gtin.h"
#include "app/te_bit_btn2.h"
#include "platform/ui/recording_ui.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_erp/demo_erp_tree.h"

namespace quenlo {
namespace {

class GtinDispatchTest : public ::testing::Test {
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

  void Start(std::vector<std::string> args) {
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = args[0];
    opcoes.relogio = &relogio;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(opcoes);
    janela = std::make_unique<TfrmDfePrincipal>(*dm, std::move(args));
  }

  testing::TempDir dir;
  demo::ArvoreErp arvore;
  platform::RecordingUi ui;
  platform::ManualClock relogio{platform::DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
  std::unique_ptr<Tdtm_DFE> dm;
  std::unique_ptr<TfrmDfePrincipal> janela;
};

// In a recorded run the batch window is answered by the Ui; a choice it
// does not offer closes it untouched, as a person closing it would, and the
// run ends with it. (A person closing it: the batch window's own tests.)
TEST_F(GtinDispatchTest, BatchWindowClosingEndsTheRun) {
  const testing::ScopedEnv escolha("QUENLO_UI_CHOICE", "nenhuma");
  Start({arvore.empresa, "ANA", "6"});
  janela->show();
  janela->FormActivate();
  ASSERT_FALSE(ui.Interactions().empty());
  EXPECT_EQ(ui.Interactions().back().what, platform::Interaction::Window);
  EXPECT_EQ(ui.Interactions().back().text, "Consulta em Lote GTIN");
  EXPECT_FALSE(ui.Ending());
  QApplication::processEvents();
  EXPECT_FALSE(janela->isVisible());
  EXPECT_TRUE(ui.Ending());
}

// A consult that cannot be made reaches the general handler, and the
// results are shown all the same.
TEST_F(GtinDispatchTest, FailedConsultStillShowsTheResults) {
  Start({arvore.empresa, "ANA", "5", "7891000100103"});
  janela->FormActivate();
  const std::vector<std::string> mensagens = ui.MessageTexts();
  ASSERT_FALSE(mensagens.empty());
  EXPECT_TRUE(mensagens.back().starts_with("Situação Atípica encontrada no Sistema.\r\r\r")) << mensagens.back();
  EXPECT_FALSE(janela->pgRespostas->isHidden());
  EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
  EXPECT_FALSE(ui.Ending());
}

}  // namespace
}  // namespace quenlo
