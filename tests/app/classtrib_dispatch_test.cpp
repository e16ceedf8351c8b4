// Operation 8 through the dispatcher: the table downloaded with the serial of
// the company's ConfigKP.ini, shown, saved as retCClastrib.json (UTF-8 with a
// byte-order mark) and the run ended; a refused download saves nothing.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/dtm_dfe.h"
#include "app/frm_dfe_principal.h"
#include "app/rest/cclasstrib.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_erp/demo_erp_tree.h"

namespace quenlo {
namespace {

using testing::FakeServer;
using testing::FakeServerOptions;
using testing::Pki;
using testing::ReadFileBytes;
using testing::ReceivedRequest;
using testing::ScriptedReply;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(ClassTribDispatch, SavesTheTableAndEndsTheRunOnlyWhenItCame) {
  testing::TrustTestAuthority();
  setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1);
  const std::string tabela = "[{\"cClassTrib\":\"000001\",\"descricao\":\"Tributação integral\"}]";
  const struct {
    const char* name;
    bool comCertificado;  // the INI names the company's certificate
    bool salvo;
  } cases[] = {{"table downloaded", true, true}, {"no serial, service refuses", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    platform::RecordingUi ui;
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);

    FakeServerOptions opcoes = testing::TrustedServerOptions();
    opcoes.clientCertificate = testing::ClientCertificateDemand::Request;
    opcoes.clientCaFile = Pki().caCertPem;
    FakeServer servidor(opcoes);
    servidor.Handle(std::string(kCaminhoClassTrib), [&tabela](const ReceivedRequest& pedido) {
      if (pedido.clientCertificateSubject.empty()) return ScriptedReply::With(401, "{}");
      return ScriptedReply::With(200, tabela);
    });
    // The trusted authority's program folder (TrustTestAuthority) holds the addresses.
    WriteFileBytes(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"), "[REST]\r\nClassTrib=" + servidor.Url() + "\r\n");

    const demo::ArvoreErp arvore = demo::CriaArvoreErpDemo(dir / "SIS");
    WriteFileBytes(platform::JoinPath(arvore.empresa, "CONFIGKP.INI"),
                   "[CERTIFICADO]\r\nSerieCertificado=" + std::string(c.comCertificado ? Pki().empresa.serialHex : "") +
                       "\r\n");
    Tdtm_DFE::Opcoes opcoesDm;
    opcoesDm.pastaEmpresa = arvore.empresa;
    opcoesDm.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    auto dm = std::make_unique<Tdtm_DFE>(opcoesDm);
    auto janela = std::make_unique<TfrmDfePrincipal>(*dm, std::vector<std::string>{arvore.empresa, "ANA", "8"});
    janela->FormActivate();

    const std::string arquivo = platform::JoinPath(arvore.empresa, "retCClastrib.json");
    EXPECT_EQ(platform::FileExists(arquivo), c.salvo) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_EQ(ui.Ending(), c.salvo);
    if (c.salvo) {
      EXPECT_EQ(ReadFileBytes(arquivo), "\xEF\xBB\xBF" + tabela);
      EXPECT_EQ(janela->MemoDados->toPlainText().toStdString(), tabela);
      EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
    } else {
      ASSERT_FALSE(ui.MessageTexts().empty());
      EXPECT_TRUE(ui.MessageTexts().back().starts_with("Situação Atípica encontrada no Sistema.\r\r\r"))
          << ui.MessageTexts().back();
    }
    janela.reset();
    dm.reset();
    platform::SetCurrentUi(nullptr);
    std::filesystem::remove(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"));
  }
  unsetenv("QUENLO_CERTSTORE");
}

}  // namespace
}  // namespace quenlo
