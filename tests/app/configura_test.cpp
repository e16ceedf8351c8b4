// Configuration of the fiscal components: the company INI read into the CT-e
// and NF-e components (and written back), and Configura copying the result
// and the company rows into the working components.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/configura_fisc.h"
#include "app/dtm_dfe.h"
#include "app/embaralha_senha.h"
#include "app/erp_paths.h"
#include "app/frm_dfe_principal.h"
#include "app/funcoes.h"
#include "dfe/criar.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "platform/db/table.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gtin/fisc_gtin.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_erp/demo_erp_tree.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The test program's one offscreen QApplication comes from the main window tests.

class ConfiguraTest : public ::testing::Test {
 protected:
  // Every message box goes to the recording UI, and QUENLO_DRIVE points at the temporary folder.
  // TearDown undoes both because the current UI and the environment are process-wide.
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    setenv("QUENLO_DRIVE", dir.Path().c_str(), 1);
  }
  void TearDown() override {
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_DRIVE");
  }
  // The file is written under a lower-case name while the configuration calls get
  // kArquivoConfigKP, so each case also checks that the upper-case name reaches this file.
  std::string Ini() const { return dir / "configkp.ini"; }

  TempDir dir;
  platform::RecordingUi ui;
};

TEST_F(ConfiguraTest, CompanyIniIntoTheDocumentComponentsAndBack) {
  // When configured is false, the remaining columns go unchecked because the loop moves on after
  // the messages. In "values below their limits", Tentativas=1 and TimeOut=10 come out as 2 and
  // 300000, so low values are raised to a floor, while 9 and 400000 are kept as written.
  const struct {
    const char* name;
    std::string ini;
    bool configured;
    int tentativas;
    int timeOut;
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLType tls;
    // This is read back after trimming. An unknown choice such as 2 is written back as 0, and " 1
    // " with spaces still selects OpenSSL and stays 1.
    std::string criptografiaNoArquivo;  // [CTe] and [NFCe] after the run
  } cases[] = {
      {"empty file", "", true, 6, 300000, cryWinCrypt, httpWinHttp, LT_TLSv1_2, "0"},
      {"values below their limits", "[WebService]\r\nTentativas=1\r\nTimeOut=10\r\n", true, 2, 300000, cryWinCrypt,
       httpWinHttp, LT_TLSv1_2, "0"},
      {"values above their limits", "[WebService]\r\nTentativas=9\r\nTimeOut=400000\r\n", true, 9, 400000,
       cryWinCrypt, httpWinHttp, LT_TLSv1_2, "0"},
      {"unknown cipher choice rewritten",
       "[CTe]\r\nCRIPTOGRAFIA=2\r\n[NFCe]\r\nCRIPTOGRAFIA=2\r\n", true, 6, 300000, cryWinCrypt, httpWinHttp,
       LT_TLSv1_2, "0"},
      {"OpenSSL chosen", "[CTe]\r\nCRIPTOGRAFIA= 1 \r\n[NFCe]\r\nCRIPTOGRAFIA=1\r\n", true, 6, 300000, cryOpenSSL,
       httpOpenSSL, LT_TLSv1_2, "1"},
      {"TLS zero keeps 1.2", "[CTe]\r\nSSLTYPE=0\r\n[NFCe]\r\nSSLTYPE=0\r\n", true, 6, 300000, cryWinCrypt,
       httpWinHttp, LT_TLSv1_2, "0"},
      {"TLS 1.0 chosen", "[CTe]\r\nSSLTYPE=3\r\n[NFCe]\r\nSSLTYPE=3\r\n", true, 6, 300000, cryWinCrypt, httpWinHttp,
       LT_TLSv1, "0"},
      {"TLS not a number", "[CTe]\r\nSSLTYPE=x\r\n[NFCe]\r\nSSLTYPE=x\r\n", false, 6, 300000, cryWinCrypt,
       httpWinHttp, LT_TLSv1_2, "0"},
      {"TLS outside the choices", "[CTe]\r\nSSLTYPE=9\r\n[NFCe]\r\nSSLTYPE=9\r\n", false, 6, 300000, cryWinCrypt,
       httpWinHttp, LT_TLSv1_2, "0"},
  };
  // Each case rewrites the same INI and builds new components, so only the file could carry
  // anything over. A fresh RecordingUi per case keeps earlier messages out of the count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(Ini(), c.ini);
    platform::RecordingUi fresh;
    fresh.SetEcho(false);
    platform::SetCurrentUi(&fresh);
    auto cte = Criar<TFiscCTe>();
    auto nfe = Criar<TFiscNFe>();
    // The company folder as the ERP writes it; the file name in upper case.
    EXPECT_EQ(ConfiguraFiscCTe(*cte, dir.Path(), kArquivoConfigKP), c.configured);
    EXPECT_EQ(ConfiguraFiscNFe(*nfe, TModeloNFe::moNFe, dir.Path(), kArquivoConfigKP), c.configured);
    // A failing case must leave exactly two messages, and only the heading of the first is
    // checked.
    if (!c.configured) {
      ASSERT_EQ(fresh.MessageTexts().size(), 2u);
      EXPECT_TRUE(fresh.MessageTexts()[0].starts_with(
          "Situação Atípica encontrado no Sistema\r\rConfigura FiscNfe\r\r"))
          << fresh.MessageTexts()[0];
      continue;
    }
    EXPECT_TRUE(fresh.MessageTexts().empty());
    // The CT-e and NF-e components are checked through their common TFiscDFe base. The XML signing
    // library is xsLibXml2 in every case, whichever cipher choice the INI makes.
    for (const TFiscDFe* componente : {static_cast<const TFiscDFe*>(cte.get()), static_cast<const TFiscDFe*>(nfe.get())}) {
      const TWebServicesConf& ws = componente->Configuracoes().WebServices();
      EXPECT_EQ(ws.Tentativas(), c.tentativas);
      EXPECT_EQ(ws.TimeOut(), c.timeOut);
      EXPECT_EQ(ws.SSLType(), c.tls);
      EXPECT_EQ(componente->Configuracoes().Geral().SSLCryptLib(), c.crypt);
      EXPECT_EQ(componente->Configuracoes().Geral().SSLHttpLib(), c.http);
      EXPECT_EQ(componente->Configuracoes().Geral().SSLXmlSignLib(), xsLibXml2);
    }
    // The NF-e layout and QR-code versions come out the same whatever the INI holds.
    EXPECT_EQ(nfe->VersaoDF(), TVersaoNFe::ve400);
    EXPECT_EQ(nfe->VersaoQRCode(), TVersaoQrCode::veqr300);
    // Reading the file back shows that configuring writes its values into the INI. With "?" as the
    // default, each key compared must be present. For "empty file" the saved INI gains
    // Tentativas=6, TimeOut=300000, Aguardar=500 and the other keys below.
    const platform::IniFile salvo(Ini());
    EXPECT_EQ(salvo.ReadString("WebService", "Tentativas", "?"), std::to_string(c.tentativas));
    EXPECT_EQ(salvo.ReadString("WebService", "TimeOut", "?"), std::to_string(c.timeOut));
    EXPECT_EQ(salvo.ReadString("WebService", "Aguardar", "?"), "500");
    EXPECT_EQ(salvo.ReadString("WebService", "Visualizar", "?"), "0");
    EXPECT_EQ(salvo.ReadString("Fisc_NFe", "FormasdePagamento", "?"), "2");
    EXPECT_EQ(salvo.ReadString("Fisc_conf", "SepararPorModelo", "?"), "0");
    // Host reads back as "" rather than "?", so the key is written even when no proxy is
    // configured.
    EXPECT_EQ(salvo.ReadString("Proxy", "Host", "?"), "");
    EXPECT_EQ(TrimTexto(salvo.ReadString("CTe", "CRIPTOGRAFIA", "?")), c.criptografiaNoArquivo);
    EXPECT_EQ(TrimTexto(salvo.ReadString("NFCe", "CRIPTOGRAFIA", "?")), c.criptografiaNoArquivo);
  }
}

// The round trip covers an empty password, punctuation, accented letters and plain alphanumerics.
// The inequality only shows that a non-empty password is changed, not how it is changed.
TEST_F(ConfiguraTest, ProxyPasswordIsStoredScrambledAndReadBackPlain) {
  for (const std::string senha : {"", "s3nh@ Forte~!", "çã", "abcXYZ019"})
    EXPECT_EQ(DesembaralhaSenha(EmbaralhaSenha(senha)), senha) << senha;
  EXPECT_NE(EmbaralhaSenha("segredo"), "segredo");

  // The INI holds the scrambled password. Both components must end up with the plain one, and the
  // file written back is checked twice: the raw bytes and the key value.
  WriteFileBytes(Ini(), "[Proxy]\r\nHost=proxy.local\r\nPorta=3128\r\nUser=ana\r\nPass=" + EmbaralhaSenha("p@ss") +
                            "\r\n");
  auto cte = Criar<TFiscCTe>();
  auto nfe = Criar<TFiscNFe>();
  ASSERT_TRUE(ConfiguraFiscCTe(*cte, dir.Path(), kArquivoConfigKP));
  ASSERT_TRUE(ConfiguraFiscNFe(*nfe, TModeloNFe::moNFe, dir.Path(), kArquivoConfigKP));
  EXPECT_EQ(cte->Configuracoes().WebServices().ProxyPass(), "p@ss");
  EXPECT_EQ(nfe->Configuracoes().WebServices().ProxyPass(), "p@ss");
  EXPECT_EQ(nfe->Configuracoes().WebServices().ProxyHost(), "proxy.local");
  // Written back scrambled, never in clear.
  const std::string texto = ReadFileBytes(Ini());
  EXPECT_EQ(texto.find("p@ss"), std::string::npos);
  EXPECT_EQ(platform::IniFile(Ini()).ReadString("Proxy", "Pass", ""), EmbaralhaSenha("p@ss"));
}

// Each test starts from a main window that has already been opened and configured once on the demo
// ERP tree. The program folder and the drive both point at the temporary folder.
class ConfiguraJanelaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    setenv("QUENLO_DRIVE", dir.Path().c_str(), 1);
    arvore = demo::CriaArvoreErpDemo(dir / "SIS");
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = arvore.empresa;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(opcoes);
    // Code 9: the company is opened and configured, then nothing runs.
    janela = std::make_unique<TfrmDfePrincipal>(*dm, std::vector<std::string>{arvore.empresa, "ANA", "9", "", ""});
    janela->FormActivate();
  }
  // The window was built from *dm, so it is destroyed before the data module, and the UI and
  // environment are reset afterwards.
  void TearDown() override {
    janela.reset();
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
    unsetenv("QUENLO_DRIVE");
  }

  TempDir dir;
  demo::ArvoreErp arvore;
  platform::RecordingUi ui;
  std::unique_ptr<Tdtm_DFE> dm;
  std::unique_ptr<TfrmDfePrincipal> janela;
};

TEST_F(ConfiguraJanelaTest, CopiesTheCompanySettingsIntoTheWorkingComponents) {
  // "Não Disponivel" is the only message that opening with code 9 may leave; any other message
  // means the opening or the configuration reported a problem.
  ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{"Não Disponivel"});
  // The endorsement component takes its UF, CNPJ and user from the data module's company fields.
  // Comparing both folders through JoinPath with "x" makes a trailing separator on either path
  // irrelevant.
  const TConfiguracoesANe& ane = janela->FiscANe->Configuracoes();
  EXPECT_EQ(ane.WebServices().UF(), dm->sEmitente_UF);
  EXPECT_EQ(ane.Geral().CNPJEmitente(), dm->sEmitente_CNPJ);
  EXPECT_EQ(ane.Geral().Usuario(), dm->sSEGURADORA_User);
  EXPECT_EQ(ane.Geral().TipoDoc(), tdCTe);
  EXPECT_TRUE(ane.Arquivos().SepararPorMes());
  EXPECT_FALSE(ane.Arquivos().Salvar());
  EXPECT_FALSE(dm->sAVERBACAO_PathXml_Mensal.empty());
  EXPECT_EQ(platform::JoinPath(ane.Arquivos().PathSalvar(), "x"), platform::JoinPath(dm->sAVERBACAO_PathXml_Mensal, "x"));
  EXPECT_EQ(ane.WebServices().TimeOut(), 300000);
  EXPECT_EQ(ane.WebServices().SSLType(), LT_TLSv1_2);
  EXPECT_EQ(janela->FiscCIOT->Configuracoes().WebServices().Ambiente(), taHomologacao);
  EXPECT_EQ(janela->FiscCIOT->Usuario(), dm->sCIOT_User);
  EXPECT_EQ(janela->FiscCTe->Configuracoes().WebServices().UF(), "MG");

  // The GTIN schemas folder lies under the drive root that SetUp set through QUENLO_DRIVE.
  const TConfiguracoesGTIN& gtin = janela->FiscGTIN1->Configuracoes();
  EXPECT_EQ(gtin.Geral().FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  EXPECT_TRUE(gtin.Geral().RetirarAcentos());
  EXPECT_FALSE(gtin.WebServices().Visualizar());
  EXPECT_EQ(gtin.WebServices().UF(), "SP");
  EXPECT_EQ(gtin.Arquivos().PathSchemas(), platform::JoinPath(dir.Path(), "KP/Schemas/GTIN/"));
}

TEST_F(ConfiguraJanelaTest, ProviderKindsAndInsurerFromTheCompanyRows) {
  // Kinds are text from the company rows and are converted to integers: "02" selects eAilog and
  // "3" selects eANTT. A text that is not a number produces the conversion message shown in the
  // last case.
  const struct {
    const char* name;
    std::string ciotTipo;
    std::string seguradoraTipo;
    TIntegraCIOT integra;
    TSeguradora seguradora;
    std::vector<std::string> messages;
  } cases[] = {
      {"Ailog and ELT", "02", "02", TIntegraCIOT::eAilog, segELT, {}},
      {"ANTT and ATM", "3", "01", TIntegraCIOT::eANTT, segATM, {}},
      {"empty kind means none", "", "01", TIntegraCIOT::eSemIntegracao, segATM, {}},
      {"unknown kind means none, unknown insurer unchanged", "9", "03", TIntegraCIOT::eSemIntegracao, segELT, {}},
      {"kind not a number keeps the provider", "A", "02", TIntegraCIOT::eFrete, segELT,
       {"Erro ao configurar CIOT.\r'A' is not a valid integer value"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the previous one's result: "9"/"03" follows ELT, "A" follows eFrete.
    if (c.ciotTipo == "A") {
      dm->sCIOT_TIPO = "1";
      janela->Configura();
    }
    // The fresh UI is installed after the priming calls, so only messages from the checked
    // Configura are compared. The fixture's ui is restored before fresh goes out of scope.
    platform::RecordingUi fresh;
    fresh.SetEcho(false);
    platform::SetCurrentUi(&fresh);
    dm->sCIOT_TIPO = c.ciotTipo;
    dm->sSEGURADORA_TIPO = c.seguradoraTipo;
    // Priming with "02" selects ELT first, so "03" can show that an unknown insurer leaves the
    // previous choice in place.
    if (c.seguradoraTipo == "03") {
      dm->sSEGURADORA_TIPO = "02";
      janela->Configura();
      dm->sSEGURADORA_TIPO = "03";
    }
    janela->Configura();
    EXPECT_EQ(janela->eIntegraCIOT, c.integra);
    EXPECT_EQ(janela->FiscANe->Configuracoes().Geral().Seguradora(), c.seguradora);
    EXPECT_EQ(fresh.MessageTexts(), c.messages);
    platform::SetCurrentUi(&ui);
  }
}

TEST_F(ConfiguraJanelaTest, CertificateSerialFromTheIniWhenTheCompanyHasNoPfx) {
  // The demo company has a PFX: name none, as a company using the store does.
  erp_tables::ErpTableWriter("DADOSSIS", arvore.empresa).Row({{"UF", "SP"}, {"CGC", "11222333000181"}}).Write();
  // With no PFX path in the data module, Configura takes the serial from the company's
  // CONFIGKP.INI and passes it to all four components checked below.
  dm->sCertificadoPFX_Path.clear();
  WriteFileBytes(platform::JoinPath(arvore.empresa, "CONFIGKP.INI"), "[CERTIFICADO]\r\nSerieCertificado=0A1B2C\r\n");
  janela->Configura();
  for (const TFiscDFe* componente :
       {static_cast<const TFiscDFe*>(janela->FiscCTe.get()), static_cast<const TFiscDFe*>(janela->FiscCIOT.get()),
        static_cast<const TFiscDFe*>(janela->FiscANe.get()), static_cast<const TFiscDFe*>(janela->FiscGTIN1.get())})
    EXPECT_EQ(componente->Configuracoes().Certificados().NumeroSerie(), "0A1B2C");
}

// Sets columns of the company row of DADOSSIS on disk; the company query is
// closed so that Configura reads the row again.
void GravaDadosSis(Tdtm_DFE& dm, const std::vector<std::pair<std::string, std::string>>& colunas) {
  // The company query is closed first so that the next Configura reads the changed row. The table
  // opens on the same connection, moves to the first record, sets each column as text and posts.
  dm.adsq_DADOSSIS.Close();
  platform::db::Table tabela(dm.AdsConnection1);
  tabela.SetTableName("DADOSSIS");
  tabela.Open();
  tabela.First();
  tabela.Edit();
  for (const auto& [nome, valor] : colunas) tabela.FieldByName(nome).SetAsString(valor);
  tabela.Post();
}

TEST_F(ConfiguraJanelaTest, TheCompanyPfxAndItsPasswordGoIntoEveryComponent) {
  WriteFileBytes(platform::JoinPath(arvore.empresa, "CONFIGKP.INI"), "[CERTIFICADO]\r\nSerieCertificado=0A1B2C\r\n");
  // The PFX is copied to certificados\EMPRESA.pfx under the system folder. CER_DIR names that
  // file, and CER_SENHA holds the password encrypted with CriptografaTexto and key "C", which
  // Configura must decrypt.
  const std::string pfx = platform::ToNativePath(JuntaPastaErp(dm->sPath_SISTEMA, "certificados\\EMPRESA.pfx"));
  WriteFileBytes(pfx, ReadFileBytes(testing::Pki().empresa.pfxModern));
  GravaDadosSis(*dm, {{"CER_DIR", "EMPRESA"}, {"CER_SENHA", CriptografaTexto("C", testing::kPfxPassword)}});
  // The company opening found the file.
  dm->sCertificadoPFX_Path = pfx;
  // Messages from SetUp's opening are dropped, so that only those from this Configura count.
  ui.Clear();

  janela->Configura();

  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
  const struct {
    const char* nome;
    const TFiscDFe* componente;
  } componentes[] = {{"CT-e", janela->FiscCTe.get()},   {"CIOT", janela->FiscCIOT.get()},
                     {"ANe", janela->FiscANe.get()},    {"GNRE", janela->FiscGNRE.get()},
                     {"GTIN", janela->FiscGTIN1.get()}};
  // Every component must receive the file and the decrypted password, and its serial stays empty
  // even though the INI names one.
  for (const auto& c : componentes) {
    SCOPED_TRACE(c.nome);
    const TCertificadosConf& certificados = c.componente->Configuracoes().Certificados();
    EXPECT_EQ(certificados.ArquivoPFX(), pfx);
    EXPECT_EQ(certificados.Senha(), testing::kPfxPassword);
    EXPECT_EQ(certificados.NumeroSerie(), "");  // the INI's serial is not used with a PFX
  }
}

TEST_F(ConfiguraJanelaTest, AMissingCompanyPfxIsReportedAndNothingIsSet) {
  WriteFileBytes(platform::JoinPath(arvore.empresa, "CONFIGKP.INI"), "[CERTIFICADO]\r\nSerieCertificado=0A1B2C\r\n");
  auto cte = Criar<TFiscCTe>();
  // CER_DIR names a PFX that does not exist. ConfiguraCertificado runs directly on a new CT-e
  // component and must report the full expected path exactly once.
  GravaDadosSis(*dm, {{"CER_DIR", "FALTA"}, {"CER_SENHA", CriptografaTexto("C", "x")}});
  ui.Clear();

  ConfiguraCertificado(*cte, arvore.empresa, kArquivoConfigKP, dm->adsq_Auxiliar, dm->sPath_SISTEMA);

  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Arquivo PFX  não encontrado:\r" +
                                                        JuntaPastaErp(dm->sPath_SISTEMA, "certificados\\FALTA.pfx")});
  const TCertificadosConf& certificados = cte->Configuracoes().Certificados();
  // Joining with "|" checks in one comparison that the file, the password and the serial are all
  // left empty.
  EXPECT_EQ(certificados.ArquivoPFX() + "|" + certificados.Senha() + "|" + certificados.NumeroSerie(), "||");
  EXPECT_EQ(cte->Configuracoes().WebServices().UF(), "MG");
}

// Only an exact "P" in CFG_NFE selects production for GNRE and GTIN. Lower-case "p", "H" and an
// empty value all select homologation, and panel 6 shows the matching word.
TEST_F(ConfiguraJanelaTest, CompanyNfeSettingChoosesTheGnreAndGtinEnvironmentAndThePanelSaysIt) {
  const struct {
    const char* cfgNfe;
    TFiscTipoAmbiente ambiente;
    const char* painel;
  } casos[] = {
      {"P", taProducao, "Produção"},
      {"p", taHomologacao, "Homologação"},  // compared exactly
      {"H", taHomologacao, "Homologação"},
      {"", taHomologacao, "Homologação"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.cfgNfe);
    // Each case rewrites CFG_NFE through GravaDadosSis, which closes the company query so that
    // Configura reads the new value.
    GravaDadosSis(*dm, {{"CFG_NFE", caso.cfgNfe}});
    janela->Configura();
    EXPECT_EQ(janela->FiscGNRE->Configuracoes().WebServices().Ambiente(), caso.ambiente);
    EXPECT_EQ(janela->FiscGTIN1->Configuracoes().WebServices().Ambiente(), caso.ambiente);
    EXPECT_EQ(janela->Painel(6), caso.painel);
    // The endorsement follows the insurer's own setting, not the NF-e one.
    EXPECT_EQ(janela->FiscANe->Configuracoes().WebServices().Ambiente(), taHomologacao);
  }
}

}  // namespace
}  // namespace quenlo
