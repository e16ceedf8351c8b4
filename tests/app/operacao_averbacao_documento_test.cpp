// Operations 1 and 2 from the command line: the dispatcher sets the
// document kind, pads the number, endorses through the window's endorsement
// component against a fake ATM service, saves and shows the reply.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>

#include "app/dtm_dfe.h"
#include "app/frm_dfe_principal.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "services/ane/fisc_ane.h"
#include "tests/fakes/ane_fake.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"
#include "platform/certstore/pfx.h"
#include "tools/demo_erp/demo_erp_tree.h"

namespace quenlo::testing {
namespace {

// Each test scripts one reply on a TLS server and then calls Executa, which builds the data module
// and main window from command-line arguments (company folder, user, operation, number 42, series
// 1). Executa points the window's endorsement component at that server and activates the window,
// and the activation runs the operation. The assertions then read the window, the data module and
// the saved reply files. Coluna destroys the window and data module before it reads a column from
// the company's tables, so it must come after every check that uses dm or janela. SetUp adds the
// authority certificate, the demo ERP tree, the company PFX and the document XML files the
// operations read.
class OperacaoAverbacaoTest : public ::testing::Test {
 protected:
  // Messages are recorded in ui instead of being shown. SetCurrentUi makes ui the one the program
  // uses until TearDown clears it.
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    // QUENLO_PROGRAM_DIR must be set before the demo tree and the data module are built, so the
    // program folder is this test's temporary folder.
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    WriteFileBytes(dir / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    arvore = demo::CriaArvoreErpDemo(dir / "SIS");
    // The company's PFX, issued by the authority the fake insurer trusts.
    WriteFileBytes(arvore.pfxEmpresa,
                   platform::certstore::ExportPfx(
                       platform::certstore::LoadPfx(ReadFileBytes(Pki().empresa.pfxModern), kPfxPassword),
                       demo::kSenhaPfxDemo));
    // The operations read the CT-e and MDF-e files under these key-named paths. The MDF-e test
    // checks that the file's contents reach the request.
    WriteFileBytes(arvore.empresa + "/CTE/XML/35261211222333000181570010000000421000004200-cte.XML", "<CTe/>");
    WriteFileBytes(arvore.empresa + "/MDFE/XML/35261211222333000181580010000000421000004203-mdfe.XML", "<MDFe/>");
  }
  // The window was built on *dm, so it is reset first. The Ui pointer is cleared so the next test
  // never sees this fixture's ui.
  void TearDown() override {
    janela.reset();
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }

  // The server demands a client certificate issued by the test authority, so a request only goes
  // through when the component presents the PFX set in Executa.
  static FakeServerOptions Tls() {
    FakeServerOptions o;
    o.certificateFile = Pki().serverCertPem;
    o.keyFile = Pki().serverKeyPem;
    o.clientCertificate = ClientCertificateDemand::Require;
    o.clientCaFile = Pki().caCertPem;
    return o;
  }

  // The component's settings are applied after the window is built and before FormActivate,
  // because the activation runs the operation at once.
  void Executa(const std::string& operacao) {
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = arvore.empresa;
    opcoes.relogio = &relogio;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(opcoes);
    janela = std::make_unique<TfrmDfePrincipal>(*dm, std::vector<std::string>{arvore.empresa, "ANA", operacao, "42", "1"});
    TConfiguracoesANe& c = janela->FiscANe->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Geral().SetSSLXmlSignLib(xsLibXml2);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSalvar(dir / "salvos");
    // Environment code 2 selects the HomEnviar URL given in the next line's parameters, and the
    // window's panel then shows "Homologação".
    c.WebServices().SetAmbienteCodigo("2");
    c.WebServices().SetParams("[ATM]\nHomEnviar=" + atm.Url("/hom/atm") + "\n");
    c.Geral().SetSeguradora(segATM);
    janela->FormActivate();
  }

  // Returns "<no row>" when the key is not found, so a missing row fails the comparison with a
  // readable value. The fresh connection is opened only after janela and dm are gone.
  std::string Coluna(const std::string& tabela, const std::string& chave, const std::string& valor,
                     const std::string& coluna) {
    janela.reset();
    dm.reset();
    platform::db::Connection conexao(arvore.empresa);
    conexao.Connect();
    platform::db::Table t(conexao);
    t.SetTableName(tabela);
    t.Open();
    if (!t.Locate(chave, {platform::db::FieldValue::FromText(valor)})) return "<no row>";
    return t.FieldByName(coluna).AsString();
  }

  // Reply files saved for display in the month's endorsement folder
  // (the component's own request/response files are there too).
  std::vector<std::string> RespostasSalvas(const std::string& protocolo) const {
    std::vector<std::string> nomes;
    // The month folder is filled in by the operation. If the folder does not exist, the list is
    // empty, and the count check fails instead of throwing.
    const std::string pasta = platform::ResolveCase(platform::ToNativePath(dm->sAVERBACAO_PathXml_Mensal));
    if (!std::filesystem::is_directory(pasta)) return nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) {
      const std::string nome = e.path().filename();
      // Saved replies are named stamp, underscore, protocol, dash, kind, so "_P-77-" picks out
      // only that protocol's files.
      if (nome.find("_" + protocolo + "-") != std::string::npos) nomes.push_back(nome);
    }
    return nomes;
  }

  TempDir dir;
  FakeServer atm{Tls()};
  demo::ArvoreErp arvore;
  platform::RecordingUi ui;
  // A fixed clock makes the month folder and the file stamps the same on every run.
  platform::ManualClock relogio{platform::DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
  std::unique_ptr<Tdtm_DFE> dm;
  std::unique_ptr<TfrmDfePrincipal> janela;
};

TEST_F(OperacaoAverbacaoTest, CteIsPaddedEndorsedStoredAndItsReplySaved) {
  atm.Script("/hom/atm", ScriptedReply::With(200, RespostaATM("averbaCTe",
      "<Response><Numero>42</Numero><Averbado><dhAverbacao>2026-12-12T10:30:45</dhAverbacao>"
      "<Protocolo>P-77</Protocolo><DadosSeguro><NumeroAverbacao>0600124</NumeroAverbacao>"
      "</DadosSeguro></Averbado></Response>")));
  Executa("1");

  // The number argument "42" is padded to six digits for a CT-e, giving "000042", and to nine
  // digits for an MDF-e, giving "000000042".
  EXPECT_EQ(dm->sCte_No, "000042");
  EXPECT_EQ(janela->Painel(6), "Homologação");
  EXPECT_EQ(janela->FiscANe->Configuracoes().Geral().TipoDoc(), tdCTe);
  EXPECT_NE(janela->MemoDados->toPlainText().toStdString().find("Protocolo: P-77"), std::string::npos)
      << janela->MemoDados->toPlainText().toStdString() << ::testing::PrintToString(ui.MessageTexts());
  EXPECT_TRUE(janela->pgRespostas->isVisibleTo(janela.get()));
  EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
  EXPECT_FALSE(dm->sAVERBACAO_PathXml_Mensal.empty());
  EXPECT_EQ(RespostasSalvas("P-77").size(), 1u) << dm->sAVERBACAO_PathXml_Mensal;
  // The reply's NumeroAverbacao is stored in SEG_AVERB of the SICRTC row whose key is the padded
  // number.
  EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_AVERB"), "0600124");
}

TEST_F(OperacaoAverbacaoTest, MdfeStoresTheProtocolAndLeavesTheComponentOnNfe) {
  atm.Script("/hom/atm", ScriptedReply::With(200, RespostaATM("declaraMDFe",
      "<Response><Declarado><dhChancela>2026-12-12T08:00:05</dhChancela>"
      "<Protocolo>D-5</Protocolo></Declarado></Response>")));
  Executa("2");

  EXPECT_EQ(dm->sMDFe_No, "000000042");
  EXPECT_EQ(dm->sMDFe_Serie, "1");
  // After an MDF-e run the component is back on tdNFe. After a CT-e run the document kind stays
  // tdCTe.
  EXPECT_EQ(janela->FiscANe->Configuracoes().Geral().TipoDoc(), tdNFe);
  EXPECT_NE(atm.Last().body.find("<MDFe/>"), std::string::npos);
  EXPECT_EQ(RespostasSalvas("D-5").size(), 1u) << dm->sAVERBACAO_PathXml_Mensal;
  EXPECT_EQ(Coluna("SIMDFE", "CODIGO_MD", "000000042", "MAVE_PROTO"), "D-5");
}

}  // namespace
}  // namespace quenlo::testing
