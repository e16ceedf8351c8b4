// Operation 20 through the whole start: company opening, configuration and
// dispatch on the demo ERP tree. The action is left empty so no provider is
// called: the operation's provider row still turns the run to Ailog.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/dtm_dfe.h"
#include "app/frm_dfe_principal.h"
#include "app/rest/ailog_ciot_api.h"
#include "platform/ui/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_erp/demo_erp_tree.h"
#include "tools/demo_services/demo_catalog.h"

namespace quenlo {
namespace {

TEST(DespachoCiot, Operation20RunsTheProviderOfTheOperationsRowAndEndsOnTheResultPage) {
  platform::RecordingUi ui;
  ui.SetEcho(false);
  platform::SetCurrentUi(&ui);
  testing::TempDir dir;
  setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
  const auto arvore = demo::CriaArvoreErpDemo(dir / "SIS");
  {
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = arvore.empresa;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    Tdtm_DFE dm(opcoes);
    TfrmDfePrincipal janela(dm, {arvore.empresa, "ANA", "20", "1001", ""});
    janela.FormActivate();

    std::string memo = janela.MemoDados->toPlainText().toStdString();
    EXPECT_EQ(memo, "Nenhuma ação enviada\n") << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_EQ(janela.eIntegraCIOT, TIntegraCIOT::eAilog);
    EXPECT_EQ(TokenCIOT, demo::kAilogToken);
    EXPECT_EQ(janela.pgRespostas->currentIndex(), 0);
    EXPECT_TRUE(janela.pgRespostas->isTabVisible(janela.pgRespostas->indexOf(janela.tabs_Log)));
    EXPECT_TRUE(std::filesystem::is_directory(arvore.empresa + "/DFE/CIOT/LOG/Envio"));
    EXPECT_FALSE(dm.adst_SOPTRANS.Active());
  }
  platform::SetCurrentUi(nullptr);
  unsetenv("QUENLO_PROGRAM_DIR");
}

}  // namespace
}  // namespace quenlo
