// The GNRE send and consult handlers against a fake GNRE service over real
// HTTPS: files sorted into XML and LOG, results in the memos, the returned
// guide printed and its numbers written back into LFGNRE.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/dtm_dfe.h"
#include "app/gnre/operacao_gnre.h"
#include "dfe/criar.h"
#include "platform/clock/clock.h"
#include "platform/db/table.h"
#include "platform/db/table_builder.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/fisc_gnre_guia_class.h"
#include "services/gnre/guias.h"
#include "services/gnre/guias_retorno.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/gnre_fake.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/services/gnre/guia_exemplo.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

namespace fs = std::filesystem;
using platform::DateTime;
using platform::db::TableBuilder;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "envio_gnre_test";
    static char* argv[] = {name, nullptr};
    // The folder's test files share one program: one QApplication for all.
    if (!QApplication::instance()) application_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class SemEspera : public platform::Sleeper {
 public:
  void SleepMs(std::int64_t) override {}
};

class ImpressoraTeste : public TFiscGNREGuiaClass {
 public:
  void ImprimirGuia(const TGNRERetorno* guia) override { impressoes.push_back(guia ? "uma" : "todas"); }
  std::vector<std::string> impressoes;
};

std::string GuiaComNumero(const std::string& numero) {
  return "<ns1:guia><ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:ufFavorecida>PE</ns1:ufFavorecida>"
         "<ns1:contribuinteEmitente><ns1:identificacao><ns1:CNPJ>11222333000181</ns1:CNPJ>"
         "</ns1:identificacao></ns1:contribuinteEmitente><ns1:itensGNRE><ns1:item>"
         "<ns1:dataVencimento>2026-03-15</ns1:dataVencimento></ns1:item></ns1:itensGNRE>"
         "<ns1:valorGNRE>150.50</ns1:valorGNRE><ns1:nossoNumero>" + numero + "</ns1:nossoNumero></ns1:guia>";
}

class EnvioGnreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    platform::ForceDirectories(empresa);
    WriteFileBytes(dir / "SIS/TABRIX.INI", "[GERAL]\r\n");
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    WriteFileBytes(dir / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    FakeServerOptions opcoes;
    opcoes.certificateFile = Pki().serverCertPem;
    opcoes.keyFile = Pki().serverKeyPem;
    opcoes.clientCertificate = ClientCertificateDemand::Require;
    opcoes.clientCaFile = Pki().caCertPem;
    servidor = std::make_unique<FakeServer>(opcoes);

    TConfiguracoesGNRE& c = gnre->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Geral().SetVersaoDF(ve200);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSchemas(SourceDir() + "/data/schemas/gnre");
    // As the company's configuration leaves it: the GNRE folder, whose month
    // folders the component adds when it separates by month.
    c.Arquivos().SetPathSalvar(pastaGnre);
    c.Arquivos().SetPathGNRE(pastaGnre);
    c.WebServices().SetUF("SP");
    c.WebServices().SetAmbiente(taHomologacao);
    c.WebServices().SetParams(GnreListaEnderecos(servidor->Url()));
    c.WebServices().SetAguardarConsultaRet(0);
    gnre->SSL().SetClock(&clock);
    gnre->SSL().SetSleeper(&sono);
    gnre->SetGNREGuia(&impressora);

    Tdtm_DFE::Opcoes o;
    o.pastaEmpresa = empresa;
    o.relogio = &clock;
    o.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(o);
    dm->sPath_Empresa = empresa;
    TableBuilder(empresa + "/LFGNRE.DBF")
        .Column("CODIGO_GNR", 'N', 8)
        .Column("RECIBO", 'C', 20)
        .Column("CHAVE_GNR", 'C', 48)
        .Column("NUM_GNRE", 'C', 20)
        .Column("DATA_AUT", 'T')
        .Tag("CODIGO_GNR", "STR(CODIGO_GNR,8)")
        .Row({6, "", "", "", nullptr})
        .Row({7, "", "", "", nullptr})
        .Build();
    dm->adst_GNRE.SetTableName("LFGNRE.dbf");
    dm->AdsConnection1.SetPath(empresa);
    dm->AdsConnection1.Connect();
    for (const std::string& p : {mes + "/XML", mes + "/LOG"}) platform::ForceDirectories(p);
    PreencherGuiaExemplo(gnre->Guias().Add()->GNRE());
  }
  void TearDown() override {
    gnre->SetGNREGuia(nullptr);
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }
  TOperacaoGNRE Operacao() { return TOperacaoGNRE(*dm, *gnre, pastaGnre, "7", &dados, &resp, &respWS); }
  std::vector<std::string> Arquivos(const std::string& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta))
      if (e.is_regular_file()) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }

  TempDir dir;
  std::string empresa = dir / "SIS/FIRMA01";
  std::string pastaGnre = empresa + "/GNRE";
  std::string mes = pastaGnre + "/202612";
  platform::RecordingUi ui;
  platform::ManualClock clock{DateTime::Encode(2026, 12, 12, 9, 0, 0)};
  SemEspera sono;
  ImpressoraTeste impressora;
  std::unique_ptr<FakeServer> servidor;
  std::unique_ptr<TFiscGNRE> gnre = Criar<TFiscGNRE>();
  std::unique_ptr<Tdtm_DFE> dm;
  QPlainTextEdit dados, resp, respWS;
};

TEST_F(EnvioGnreTest, SendSortsTheFilesPrintsTheLastGuideAndWritesTheFirstBack) {
  gnre->Configuracoes().Arquivos().SetSepararPorMes(true);
  WriteFileBytes(mes + "/XML/111-guia.xml", "antigo");
  servidor->Script(kGnrePathRecepcao, ScriptedReply::With(200, GnreReciboLote(100, "Lote recebido", "2600000123", 0)));
  servidor->Script(kGnrePathResultado,
                   ScriptedReply::With(200, GnreResultadoLote(402, "Processado", "2600000123",
                                                              GuiaComNumero("111") + GuiaComNumero("222"), true)));
  Operacao().EnviaGNRE();

  for (const std::string& nome : Arquivos(mes)) {
    EXPECT_FALSE(nome.ends_with("-guia.xml") || nome.ends_with("-rec.xml") || nome.ends_with("-lot.xml") ||
                 nome.ends_with("-gnre.xml"))
        << nome;
  }
  const auto xml = Arquivos(mes + "/XML");
  EXPECT_NE(std::find(xml.begin(), xml.end(), "111-guia.xml"), xml.end());
  EXPECT_NE(std::find(xml.begin(), xml.end(), "222-guia.xml"), xml.end());
  EXPECT_NE(ReadFileBytes(mes + "/XML/111-guia.xml"), "antigo");
  const auto log = Arquivos(mes + "/LOG");
  EXPECT_NE(std::find(log.begin(), log.end(), "123-gnre.xml"), log.end()) << ::testing::PrintToString(log);

  const std::string memo = dados.toPlainText().toStdString();
  EXPECT_NE(memo.find("Envio GNRE\nambiente: 2 - Homologação\ncodigo: 402\ndescricao: Processado\n"
                      "Recibo: 2600000123\nProtocolo: \n"),
            std::string::npos)
      << memo;
  EXPECT_NE(memo.find("Guia salva em: " + pastaGnre + "\\202612\\XML\\111-guia.xml\n"), std::string::npos) << memo;
  EXPECT_NE(memo.find("Guia salva em: " + pastaGnre + "\\202612\\XML\\222-guia.xml"), std::string::npos) << memo;
  EXPECT_FALSE(resp.toPlainText().isEmpty());
  EXPECT_EQ(resp.toPlainText(), respWS.toPlainText());

  // The component prints the confirmed guides while sending; then only the
  // last guide is loaded and printed again.
  EXPECT_EQ(gnre->GuiasRetorno().Count(), 1);
  EXPECT_EQ(impressora.impressoes, (std::vector<std::string>{"todas", "todas"}));

  platform::db::Table t(dm->AdsConnection1);
  t.SetTableName("LFGNRE.dbf");
  t.Open();
  ASSERT_TRUE(t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromInteger(7)}));
  EXPECT_EQ(t.FieldByName("RECIBO").AsString(), "2600000123");
  EXPECT_EQ(t.FieldByName("NUM_GNRE").AsString(), "111");
  EXPECT_EQ(t.FieldByName("DATA_AUT").AsDateTime(), clock.Now());
  ASSERT_TRUE(t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromInteger(6)}));
  EXPECT_EQ(t.FieldByName("RECIBO").AsString(), "");
}

TEST_F(EnvioGnreTest, ConsultShowsTheResultAndTouchesNothing) {
  servidor->Script(kGnrePathResultado,
                   ScriptedReply::With(200, GnreResultadoLote(402, "Processado", "", GuiaComNumero("111"), true)));
  Operacao().ConsultaGNRE();
  const std::string memo = dados.toPlainText().toStdString();
  EXPECT_NE(memo.find("Consulta GNRE\nambiente: 2 - Homologação\ncodigo: 402\n"), std::string::npos) << memo;
  EXPECT_TRUE(impressora.impressoes.empty());
  platform::db::Table t(dm->AdsConnection1);
  t.SetTableName("LFGNRE.dbf");
  t.Open();
  ASSERT_TRUE(t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromInteger(7)}));
  EXPECT_EQ(t.FieldByName("NUM_GNRE").AsString(), "");
}

}  // namespace
}  // namespace quenlo::testing
