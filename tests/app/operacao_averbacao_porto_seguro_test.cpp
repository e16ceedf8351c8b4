// Operation 3 from the command line: the dispatcher runs the Porto Seguro
// portal endorsement against a fake portal and shows the results, also when
// the portal refuses the document.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTabWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/ane/porto_seguro_indy.h"
#include "app/dtm_dfe.h"
#include "app/frm_dfe_principal.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/ui/recording_ui.h"
#include "tests/app/ane/portal_fake.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_erp/demo_erp_tree.h"
#include "tools/demo_services/demo_catalog.h"

namespace quenlo::testing {
namespace {

// Tests for operation 3 run the insurer portal endorsement for CT-e 000042, series 1, against
// PortalFake. SetUp writes the portal's URL into QuenloREST.ini under the program folder and gives
// the portal the demo company's login. Executa builds the data module and main window, and
// FormActivate runs the whole operation. The checks read the recorded messages through Mostrou and
// the result tab. SegAverb then destroys the window and data module to read SEG_AVERB, so it comes
// last in each run. The portal answers document requests from respostasDocumento.
const std::string kChave = "35261211222333000181570010000000421000004200";
// The value the portal returns. It is expected in the message, in the memo and in SEG_AVERB.
const std::string kProtocolo = "PS-0000000000000000000000000000000000042";

class OperacaoPortoSeguroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    WriteFileBytes(dir / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    // The file uses CR LF line ends and a [REST] section. It is written before the window reads it
    // in Executa.
    WriteFileBytes(dir / "QuenloREST.ini", "[REST]\r\nPortoSeguroPortal=" + portal.Servidor().Url() + "\r\n");
    arvore = demo::CriaArvoreErpDemo(dir / "SIS");
    portal.usuario = std::string(demo::kAtmUsuario);  // the demo company's insurer login
    portal.senha = std::string(demo::kAtmSenha);
    // The CT-e file the operation uploads. The third test removes it so that the open-file dialog
    // is used instead.
    WriteFileBytes(arvore.empresa + "/CTE/XML/" + kChave + "-cte.XML", "<CTe/>");
  }
  void TearDown() override {
    janela.reset();
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }

  // Unlike operations 1 and 2, nothing is configured between building the window and activating
  // it. The number is passed already padded.
  void Executa() {
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = arvore.empresa;
    opcoes.relogio = &relogio;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(opcoes);
    janela = std::make_unique<TfrmDfePrincipal>(*dm, std::vector<std::string>{arvore.empresa, "ANA", "3", "000042", "1"});
    janela->FormActivate();
  }

  // Resets janela and dm before opening its own connection, so the next Executa in a loop builds a
  // fresh pair. Returns "<no row>" when the CT-e row is missing.
  std::string SegAverb() {
    janela.reset();
    dm.reset();
    platform::db::Connection conexao(arvore.empresa);
    conexao.Connect();
    platform::db::Table t(conexao);
    t.SetTableName("SICRTC");
    t.Open();
    if (!t.Locate("CODIGO_CRT", {platform::db::FieldValue::FromText("000042")})) return "<no row>";
    return t.FieldByName("SEG_AVERB").AsString();
  }

  // True only when some recorded message equals the whole text, including its "\r" line breaks.
  bool Mostrou(const std::string& texto) const {
    const std::vector<std::string> mensagens = ui.MessageTexts();
    return std::find(mensagens.begin(), mensagens.end(), texto) != mensagens.end();
  }

  TempDir dir;
  PortalFake portal;
  demo::ArvoreErp arvore;
  platform::RecordingUi ui;
  platform::ManualClock relogio{platform::DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
  std::unique_ptr<Tdtm_DFE> dm;
  std::unique_ptr<TfrmDfePrincipal> janela;
};

TEST_F(OperacaoPortoSeguroTest, EndorsesThroughThePortalAndShowsTheResults) {
  // The two document replies both carry kProtocolo. With them the full run makes four requests.
  portal.respostasDocumento = {"{\"success\":1,\"P\":1,\"prot\":\"" + kProtocolo + "\"}",
                               "{\"success\":1,\"D\":1,\"prot\":\"" + kProtocolo + "\"}"};
  Executa();
  EXPECT_EQ(portal.Servidor().ReceivedCount(), 4u);
  EXPECT_TRUE(Mostrou("Resultado da Consulta: \rProtocolo: [" + kProtocolo + "]"));
  EXPECT_NE(janela->MemoDados->toPlainText().toStdString().find("Número da Averbação:" + kProtocolo),
            std::string::npos);
  EXPECT_TRUE(janela->pgRespostas->isVisibleTo(janela.get()));
  EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
  EXPECT_EQ(SegAverb(), kProtocolo);
}

// The refusal reply has no protocol. Its reason reaches the general handler's message, which
// begins "Situação Atípica...", the result tab is still shown, and SEG_AVERB stays empty.
TEST_F(OperacaoPortoSeguroTest, RefusedDocumentReachesTheGuardAndResultsAreStillShown) {
  portal.respostasDocumento = {"{\"success\":1,\"R\":1}"};
  Executa();
  EXPECT_TRUE(Mostrou("Situação Atípica encontrada no Sistema.\r\r\r"
                      "Arquivo rejeitado: ;Motivo: Arquivo não é um XML válido."));
  EXPECT_TRUE(janela->pgRespostas->isVisibleTo(janela.get()));
  EXPECT_EQ(SegAverb(), "");
}

struct CasoArquivoEscolhido {
  const char* nome;
  bool escolhe;  // QUENLO_UI_OPEN_FILE names the file; else unset (cancelled)
  // How many requests the portal must receive, and the SEG_AVERB value expected afterwards.
  std::size_t pedidos;
  std::string segAverb;
};

// Without the CT-e file in its folder the operation asks for it: in a
// recorded run the open-file dialog answers with QUENLO_UI_OPEN_FILE, and
// that file is what the portal receives.
TEST_F(OperacaoPortoSeguroTest, RecordedRunUploadsTheFileTheDialogAnswers) {
  const std::vector<CasoArquivoEscolhido> casos = {
      // Cancelled first: the chosen case stores into the same CT-e row. A
      // cancel goes on to the portal's login and fails on the missing file.
      {"cancelled", false, 1u, ""},
      {"chosen", true, 4u, kProtocolo},
  };
  // With the file gone from its folder, the operation must ask for a file.
  std::filesystem::remove(arvore.empresa + "/CTE/XML/" + kChave + "-cte.XML");
  // The chosen file has its own contents, so the upload field shows which file was sent.
  const std::string escolhido = dir / ("outra/" + kChave + "-cte.XML");
  WriteFileBytes(escolhido, "<CTe escolhido=\"sim\"/>");
  for (const CasoArquivoEscolhido& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Cleared for each case so that the count covers only this run. The replies are set again for
    // each run.
    portal.Servidor().ClearReceived();
    portal.respostasDocumento = {"{\"success\":1,\"P\":1,\"prot\":\"" + kProtocolo + "\"}",
                                 "{\"success\":1,\"D\":1,\"prot\":\"" + kProtocolo + "\"}"};
    // A null value leaves the variable unset, which is the cancelled answer. The previous state
    // comes back when the loop body ends.
    const ScopedEnv arquivo("QUENLO_UI_OPEN_FILE", caso.escolhe ? escolhido.c_str() : nullptr);
    Executa();
    const auto pedidos = portal.Servidor().Received();
    ASSERT_EQ(pedidos.size(), caso.pedidos);
    for (const ReceivedRequest& pedido : pedidos) {
      // Only the Upload request carries the file, so only that one is checked.
      if (CampoDoFormulario(pedido.body, "mod") == "Upload") {
        EXPECT_EQ(CampoDoFormulario(pedido.body, "file"), "<CTe escolhido=\"sim\"/>");
      }
    }
    if (caso.escolhe) {
      EXPECT_EQ(CampoDoFormulario(pedidos.back().body, "chave"), kChave);
    } else {
      // On cancel the login request still goes out, and the run then fails on the missing default
      // path.
      EXPECT_TRUE(Mostrou("Situação Atípica encontrada no Sistema.\r\r\rArquivo não encontrado: " +
                          arvore.empresa + "/CTE/XML/" + kChave + "-cte.XML"));
    }
    EXPECT_EQ(SegAverb(), caso.segAverb);
  }
}

}  // namespace
}  // namespace quenlo::testing
