// Operation 8 through the dispatcher: the table downloaded with the serial of
// the company's ConfigKP.ini, shown, saved as retCClastrib.json (UTF-8 with a
// byte-order mark) and the run ended; a refused or cut-off download keeps the
// table saved before.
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
  const std::string anterior = "\xEF\xBB\xBF[{\"cClassTrib\":\"000000\"}]";
  const struct {
    const char* name;
    bool comCertificado;  // the INI names the company's certificate
    std::string resposta;  // the body of a 200 reply
    std::string existente;  // retCClastrib.json before the run; "" for none
    bool salvo;
    std::string mensagem;  // the end of the last message when not saved
  } cases[] = {
      {"table downloaded", true, tabela, "", true, ""},
      {"table replaces the old one", true, tabela, anterior, true, ""},
      // The file holds the body as it came: line breaks and no-break spaces
      // are the service's, whatever the window makes of them.
      {"body kept byte for byte", true,
       "[\r\n  {\"cClassTrib\": \"200001\", \"descricao\": \"Redu\xC3\xA7\xC3\xA3o\xC2\xA0" "de 60%\"}\r\n]", "",
       true, ""},
      {"no serial, service refuses", false, tabela, anterior, false, "Erro HTTP 401: Unauthorized"},
      {"body cut off", true, tabela.substr(0, tabela.size() - 10), anterior, false,
       "A resposta do serviço de classificação tributária não é um JSON completo; o arquivo {arquivo} foi mantido "
       "como estava."},
  };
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
    servidor.Handle(std::string(kCaminhoClassTrib), [&c](const ReceivedRequest& pedido) {
      if (pedido.clientCertificateSubject.empty()) return ScriptedReply::With(401, "{}");
      return ScriptedReply::With(200, c.resposta);
    });
    // The trusted authority's program folder (TrustTestAuthority) holds the addresses.
    WriteFileBytes(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"), "[REST]\r\nClassTrib=" + servidor.Url() + "\r\n");

    const demo::ArvoreErp arvore = demo::CriaArvoreErpDemo(dir / "SIS");
    WriteFileBytes(platform::JoinPath(arvore.empresa, "CONFIGKP.INI"),
                   "[CERTIFICADO]\r\nSerieCertificado=" + std::string(c.comCertificado ? Pki().empresa.serialHex : "") +
                       "\r\n");
    const std::string arquivo = platform::JoinPath(arvore.empresa, "retCClastrib.json");
    if (!c.existente.empty()) WriteFileBytes(arquivo, c.existente);
    Tdtm_DFE::Opcoes opcoesDm;
    opcoesDm.pastaEmpresa = arvore.empresa;
    opcoesDm.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    auto dm = std::make_unique<Tdtm_DFE>(opcoesDm);
    auto janela = std::make_unique<TfrmDfePrincipal>(*dm, std::vector<std::string>{arvore.empresa, "ANA", "8"});
    janela->FormActivate();

    EXPECT_EQ(ui.Ending(), c.salvo) << ::testing::PrintToString(ui.MessageTexts());
    if (c.salvo) {
      EXPECT_EQ(ReadFileBytes(arquivo), "\xEF\xBB\xBF" + c.resposta);
      if (c.resposta == tabela) EXPECT_EQ(janela->MemoDados->toPlainText().toStdString(), tabela);
      EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
    } else {
      // The old table stays byte for byte.
      EXPECT_EQ(platform::FileExists(arquivo), !c.existente.empty());
      if (!c.existente.empty()) EXPECT_EQ(ReadFileBytes(arquivo), c.existente);
      std::string mensagem = c.mensagem;
      if (const auto p = mensagem.find("{arquivo}"); p != std::string::npos) mensagem.replace(p, 9, arquivo);
      ASSERT_FALSE(ui.MessageTexts().empty());
      EXPECT_EQ(ui.MessageTexts().back(), "Situação Atípica encontrada no Sistema.\r\r\r" + mensagem);
    }
    // Nothing is left beside the table.
    std::vector<std::string> arquivos;
    for (const auto& e : std::filesystem::directory_iterator(arvore.empresa))
      if (e.path().filename().string().starts_with("retCClastrib")) arquivos.push_back(e.path().filename());
    EXPECT_EQ(arquivos, (c.salvo || !c.existente.empty() ? std::vector<std::string>{"retCClastrib.json"}
                                                         : std::vector<std::string>{}));
    janela.reset();
    dm.reset();
    platform::SetCurrentUi(nullptr);
    std::filesystem::remove(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"));
  }
  unsetenv("QUENLO_CERTSTORE");
}

}  // namespace
}  // namespace quenlo
