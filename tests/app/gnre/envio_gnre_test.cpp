// The GNRE send and consult handlers against a fake GNRE service over real
// HTTPS, with the component's files configured as Configura leaves them:
// month folders, a returned guide saved in the folder of its due-date month.
// No folder is made here; the operation makes the ones it writes to.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/dtm_dfe.h"
#include "app/gnre/configura_gnre.h"
#include "app/gnre/operacao_gnre.h"
#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "platform/clock/clock.h"
#include "platform/db/table.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/fisc_gnre_guia_class.h"
#include "services/gnre/gnre_ret_recepcao.h"
#include "services/gnre/guias.h"
#include "services/gnre/guias_retorno.h"
#include "services/gnre/result_lote_gnre.h"
#include "services/gnre/web_services.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/gnre_fake.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/services/gnre/guia_exemplo.h"
#include "tests/support/gui_application.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo::testing {
namespace {

namespace fs = std::filesystem;
using erp_tables::ErpTableWriter;
using platform::DateTime;

class SemEspera : public platform::Sleeper {
 public:
  void SleepMs(std::int64_t) override {}
};

// Records the prints; call number `falhaNaChamada` fails as a missing
// printer does.
class ImpressoraTeste : public TFiscGNREGuiaClass {
 public:
  void ImprimirGuia(const TGNRERetorno* guia) override {
    impressoes.push_back(guia ? "uma" : "todas");
    if (static_cast<int>(impressoes.size()) == falhaNaChamada) throw platform::Exception("Impressora não encontrada");
  }
  std::vector<std::string> impressoes;
  int falhaNaChamada = 0;
};

// A returned layout-2.00 guide; `extra` goes inside it as it comes.
std::string GuiaComNumero(const std::string& numero, const std::string& vencimento = "2026-03-15",
                          const std::string& extra = "") {
  return "<ns1:guia><ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:ufFavorecida>PE</ns1:ufFavorecida>"
         "<ns1:contribuinteEmitente><ns1:identificacao><ns1:CNPJ>11222333000181</ns1:CNPJ>"
         "</ns1:identificacao></ns1:contribuinteEmitente><ns1:itensGNRE><ns1:item>"
         "<ns1:dataVencimento>" + vencimento + "</ns1:dataVencimento></ns1:item></ns1:itensGNRE>"
         "<ns1:valorGNRE>150.50</ns1:valorGNRE><ns1:nossoNumero>" + numero + "</ns1:nossoNumero>"
         "<ns1:codigoBarras>8580000000" + numero + "</ns1:codigoBarras>" + extra + "</ns1:guia>";
}

struct LinhaLfgnre {
  std::string recibo, chave, numero;
  DateTime dataAut;
};

class EnvioGnreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GuiApplication();  // the memos are widgets
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    platform::ForceDirectories(empresa);
    WriteFileBytes(dir / "SIS/TABRIX.INI", "[GERAL]\r\n");
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    // The program's drive holds the GNRE schemas where Configura looks.
    setenv("QUENLO_DRIVE", dir.Path().c_str(), 1);
    platform::ForceDirectories(dir / "KP/Schemas");
    fs::create_directory_symlink(SourceDir() + "/data/schemas/gnre", dir / "KP/Schemas/GNRe");
    WriteFileBytes(dir / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    FakeServerOptions opcoes;
    opcoes.certificateFile = Pki().serverCertPem;
    opcoes.keyFile = Pki().serverKeyPem;
    opcoes.clientCertificate = ClientCertificateDemand::Require;
    opcoes.clientCaFile = Pki().caCertPem;
    servidor = std::make_unique<FakeServer>(opcoes);

    // What Configura sets for GNRE; the files section through its own code.
    TConfiguracoesGNRE& c = gnre->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Geral().SetSalvar(true);
    c.Geral().SetVersaoDF(ve200);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.WebServices().SetUF("SP");
    c.WebServices().SetAmbiente(taHomologacao);
    c.WebServices().SetSalvar(false);
    c.WebServices().SetAjustaAguardaConsultaRet(false);
    c.WebServices().SetParams(GnreListaEnderecos(servidor->Url()));
    c.WebServices().SetAguardarConsultaRet(0);
    ConfiguraArquivosGNRE(c.Arquivos(), pastaGnre, clock.Now());
    gnre->SSL().SetClock(&clock);
    gnre->SSL().SetSleeper(&sono);
    gnre->SetGNREGuia(&impressora);

    Tdtm_DFE::Opcoes o;
    o.pastaEmpresa = empresa;
    o.relogio = &clock;
    o.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(o);
    dm->sPath_Empresa = empresa;
    ErpTableWriter("LFGNRE", empresa)
        .Row({{"CODIGO_GNR", 6}})
        .Row({{"CODIGO_GNR", 7}})
        .Write();
    dm->adst_GNRE.SetTableName("LFGNRE.dbf");
    dm->AdsConnection1.SetPath(empresa);
    dm->AdsConnection1.Connect();
    PreencherGuiaExemplo(gnre->Guias().Add()->GNRE());
  }
  void TearDown() override {
    gnre->SetGNREGuia(nullptr);
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
    unsetenv("QUENLO_DRIVE");
  }
  TOperacaoGNRE Operacao() { return TOperacaoGNRE(*dm, *gnre, pastaGnre, "7", &dados, &resp, &respWS); }
  void ScriptEnvio(const std::string& recibo, const std::string& guias, int codigo = 402,
                   const std::string& descricao = "Processado") {
    servidor->Script(kGnrePathRecepcao, ScriptedReply::With(200, GnreReciboLote(100, "Lote recebido", recibo, 0)));
    servidor->Script(kGnrePathResultado,
                     ScriptedReply::With(200, GnreResultadoLote(codigo, descricao, recibo, guias, true)));
  }
  // Names of the files of a folder; none when it does not exist.
  std::vector<std::string> Arquivos(const std::string& pasta) {
    std::vector<std::string> nomes;
    if (!fs::is_directory(pasta)) return nomes;
    for (const auto& e : fs::directory_iterator(pasta))
      if (e.is_regular_file()) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
  static bool Contem(const std::vector<std::string>& nomes, const std::string& nome) {
    return std::find(nomes.begin(), nomes.end(), nome) != nomes.end();
  }
  LinhaLfgnre Linha(int codigo) {
    platform::db::Table t(dm->AdsConnection1);
    t.SetTableName("LFGNRE.dbf");
    t.Open();
    EXPECT_TRUE(t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromInteger(codigo)}));
    return {t.FieldByName("RECIBO").AsString(), t.FieldByName("CHAVE_GNR").AsString(),
            t.FieldByName("NUM_GNRE").AsString(), t.FieldByName("DATA_AUT").AsDateTime()};
  }
  void ExpectLinhaVazia(int codigo) {
    const LinhaLfgnre l = Linha(codigo);
    EXPECT_EQ(l.recibo, "");
    EXPECT_EQ(l.numero, "");
    EXPECT_EQ(l.chave, "");
    EXPECT_EQ(l.dataAut, DateTime{});
  }
  std::string Memo() const { return dados.toPlainText().toStdString(); }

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

// The component saves each returned guide (and the sent guide document) in
// the folder of the guide's due-date month; the send gathers them into the
// current month's XML and LOG folders, prints the last guide from there and
// writes the first one back.
TEST_F(EnvioGnreTest, SendGathersTheGuidesWhereverTheyWereSavedAndWritesTheFirstBack) {
  struct Caso {
    const char* nome;
    std::string vencimento;
    std::string pastaVencimento;
  } casos[] = {
      {"due in another month", "2026-03-15", pastaGnre + "/202603"},
      {"due this month, replacing the files of the first send", "2026-12-20", mes},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    dados.clear();
    impressora.impressoes.clear();
    if (gnre->Guias().Count() == 0) PreencherGuiaExemplo(gnre->Guias().Add()->GNRE());
    ScriptEnvio("2600000123", GuiaComNumero("111", c.vencimento) + GuiaComNumero("222", c.vencimento));
    Operacao().EnviaGNRE();

    for (const std::string& pasta : {mes, c.pastaVencimento})
      for (const std::string& nome : Arquivos(pasta))
        EXPECT_FALSE(nome.ends_with("-guia.xml") || nome.ends_with("-rec.xml") || nome.ends_with("-lot.xml") ||
                     nome.ends_with("-gnre.xml"))
            << pasta << "/" << nome;
    const auto xml = Arquivos(mes + "/XML");
    EXPECT_EQ(xml, (std::vector<std::string>{"111-guia.xml", "222-guia.xml"}));
    EXPECT_NE(ReadFileBytes(mes + "/XML/111-guia.xml").find(c.vencimento), std::string::npos);
    const auto log = Arquivos(mes + "/LOG");
    for (const char* nome : {"123-gnre.xml", "2600000123-ped-rec.xml", "2600000123-pro-rec.xml"})
      EXPECT_TRUE(Contem(log, nome)) << nome << " in " << ::testing::PrintToString(log);

    const std::string memo = Memo();
    EXPECT_NE(memo.find("Envio GNRE\nambiente: 2 - Homologação\ncodigo: 402\ndescricao: Processado\n"
                        "Recibo: 2600000123\nProtocolo: \n"),
              std::string::npos)
        << memo;
    EXPECT_NE(memo.find("Guia salva em: " + pastaGnre + "/202612/XML/111-guia.xml\n"), std::string::npos) << memo;
    EXPECT_NE(memo.find("Guia salva em: " + pastaGnre + "/202612/XML/222-guia.xml"), std::string::npos) << memo;
    EXPECT_FALSE(resp.toPlainText().isEmpty());
    EXPECT_EQ(resp.toPlainText(), respWS.toPlainText());

    // The component prints while sending; then the last guide is loaded
    // from the XML folder and printed.
    ASSERT_EQ(gnre->GuiasRetorno().Count(), 1);
    EXPECT_EQ(gnre->GuiasRetorno()[0].GNRE.NumeroControle, "222");
    EXPECT_EQ(impressora.impressoes, (std::vector<std::string>{"todas", "todas"}));

    const LinhaLfgnre l = Linha(7);
    EXPECT_EQ(l.recibo, "2600000123");
    EXPECT_EQ(l.numero, "111");
    EXPECT_EQ(l.chave, "8580000000111");
    EXPECT_EQ(l.dataAut, clock.Now());
    ExpectLinhaVazia(6);
  }
}

// A guide authorised in March and sent again in December: the dispatcher
// prepares March's folders, the send works in December's, and a print in a
// later year finds the guide in the month of its new authorisation.
TEST_F(EnvioGnreTest, ResendOfAGuideAuthorisedInAnEarlierMonth) {
  {
    platform::db::Table t(dm->AdsConnection1);
    t.SetTableName("LFGNRE.dbf");
    t.Open();
    ASSERT_TRUE(t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromInteger(7)}));
    t.Edit();
    t.FieldByName("RECIBO").SetAsString("2600000001");
    t.FieldByName("NUM_GNRE").SetAsString("001");
    t.FieldByName("DATA_AUT").SetAsDateTime(DateTime::Encode(2026, 3, 20, 10, 0, 0));
    t.Post();
  }
  ScriptEnvio("2600000123", GuiaComNumero("111"));
  TOperacaoGNRE operacao = Operacao();
  EXPECT_EQ(operacao.PreparaPastasGNRE(), pastaGnre + "\\202603");
  operacao.EnviaGNRE();

  EXPECT_EQ(Arquivos(mes + "/XML"), std::vector<std::string>{"111-guia.xml"});
  EXPECT_TRUE(Arquivos(pastaGnre + "/202603/XML").empty());
  const LinhaLfgnre l = Linha(7);
  EXPECT_EQ(l.recibo, "2600000123");
  EXPECT_EQ(l.numero, "111");
  EXPECT_EQ(l.dataAut, clock.Now());

  clock.Advance(DateTime::Encode(2027, 5, 2, 8, 0, 0).TotalMilliseconds() - clock.Now().TotalMilliseconds());
  impressora.impressoes.clear();
  Operacao().ImprimeGNRE();
  EXPECT_TRUE(ui.MessageTexts().empty()) << ::testing::PrintToString(ui.MessageTexts());
  EXPECT_EQ(impressora.impressoes, std::vector<std::string>{"todas"});
  ASSERT_EQ(gnre->GuiasRetorno().Count(), 1);
  EXPECT_EQ(gnre->GuiasRetorno()[0].GNRE.NumeroControle, "111");
}

// Printing comes after the guide's row is written: a printer failure, in
// the component's print while sending or in the operation's own print, is
// reported with the row and the files already in place.
TEST_F(EnvioGnreTest, APrintFailureAfterTheGuideIsIssuedKeepsTheRow) {
  for (int chamada : {1, 2}) {
    SCOPED_TRACE(chamada);
    impressora.impressoes.clear();
    impressora.falhaNaChamada = chamada;
    if (gnre->Guias().Count() == 0) PreencherGuiaExemplo(gnre->Guias().Add()->GNRE());
    const std::string numero = "11" + std::to_string(chamada);
    ScriptEnvio("260000012" + std::to_string(chamada), GuiaComNumero(numero));
    EXPECT_EQ(MessageOf<platform::Exception>([&] { Operacao().EnviaGNRE(); }), "Impressora não encontrada");

    const LinhaLfgnre l = Linha(7);
    EXPECT_EQ(l.recibo, "260000012" + std::to_string(chamada));
    EXPECT_EQ(l.numero, numero);
    EXPECT_EQ(l.dataAut, clock.Now());
    EXPECT_TRUE(Contem(Arquivos(mes + "/XML"), numero + "-guia.xml"));
    EXPECT_NE(Memo().find("Guia salva em: " + pastaGnre + "/202612/XML/" + numero + "-guia.xml"),
              std::string::npos);
  }
}

// The receipt number names the result files: "../" in it stays in the name.
TEST_F(EnvioGnreTest, AReceiptNumberFromTheReplyCannotChooseAFolder) {
  ScriptEnvio("../../fora", GuiaComNumero("111"));
  Operacao().EnviaGNRE();
  std::vector<std::string> fora;
  for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
    if (e.path().filename().string().find("fora") != std::string::npos)
      fora.push_back(fs::relative(e.path(), dir.Path()).string());
  std::sort(fora.begin(), fora.end());
  EXPECT_EQ(fora, (std::vector<std::string>{"SIS/FIRMA01/GNRE/202612/LOG/.._.._fora-ped-rec.xml",
                                            "SIS/FIRMA01/GNRE/202612/LOG/.._.._fora-pro-rec.xml"}));
  EXPECT_EQ(Linha(7).recibo, "../../fora");
}

// A batch the service rejects: the user reads the description and every
// reason, the reply and its code are on the result page, the row is as it was.
TEST_F(EnvioGnreTest, ARejectedBatchShowsItsReasonsAndLeavesTheRow) {
  ScriptEnvio("2600000123",
              GuiaComNumero("", "2026-03-15",
                            "<ns1:motivosRejeicao><ns1:motivo><ns1:codigo>203</ns1:codigo>"
                            "<ns1:descricao> Data de vencimento inválida </ns1:descricao>"
                            "<ns1:campo>dataVencimento</ns1:campo></ns1:motivo><ns1:motivo>"
                            "<ns1:codigo>512</ns1:codigo><ns1:descricao>Receita não aceita</ns1:descricao>"
                            "<ns1:campo>receita</ns1:campo></ns1:motivo></ns1:motivosRejeicao>"),
              403, "Processado com pendência");
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { Operacao().EnviaGNRE(); }),
            "Processado com pendência\rData de vencimento inválida\r\r\nReceita não aceita");
  EXPECT_NE(Memo().find("Envio GNRE\nambiente: 2 - Homologação\ncodigo: 403\n"
                        "descricao: Processado com pendência\nRecibo: 2600000123\n"),
            std::string::npos)
      << Memo();
  EXPECT_NE(resp.toPlainText().toStdString().find("Receita não aceita"), std::string::npos);
  EXPECT_TRUE(impressora.impressoes.empty());
  ExpectLinhaVazia(7);
  ExpectLinhaVazia(6);
  EXPECT_TRUE(Arquivos(mes + "/XML").empty());
}

// What a layout-2.00 result carries besides the guide's numbers, read from
// the service's reply; a document of origin counts only with types 10, 22
// and 24.
TEST_F(EnvioGnreTest, Layout200ResultReadingOfASentBatch) {
  const std::string extras =
      "<ns1:qrcodePayload>00020101021226PIX</ns1:qrcodePayload>"
      "<ns1:informacoesComplementares><ns1:informacao>Guia de teste</ns1:informacao>"
      "</ns1:informacoesComplementares><ns1:dadosPagamento><ns1:data>2026-12-12 08:30:00</ns1:data>"
      "<ns1:autenticacao>AUT1</ns1:autenticacao><ns1:banco>001</ns1:banco><ns1:agencia>1234</ns1:agencia>"
      "<ns1:txId>TX9</ns1:txId><ns1:e2eId>E2E9</ns1:e2eId><ns1:pspPagador>PSP</ns1:pspPagador>"
      "</ns1:dadosPagamento><ns1:motivosRejeicao><ns1:motivo><ns1:codigo>7</ns1:codigo>"
      "<ns1:descricao>Aviso</ns1:descricao><ns1:campo>cep</ns1:campo></ns1:motivo></ns1:motivosRejeicao>";
  struct Origem {
    const char* tipo;
    const char* numDocOrigem;
  } origens[] = {{"10", "doc-10"}, {"22", "doc-22"}, {"24", "doc-24"}, {"5", ""}, {"x", ""}};
  std::string guias;
  int n = 0;
  for (const Origem& o : origens) {
    ++n;
    std::string guia = GuiaComNumero(std::to_string(n), "2026-12-20", n == 1 ? extras : "");
    const std::string item = "<ns1:item>";
    guia.insert(guia.find(item) + item.size(),
                std::string("<ns1:documentoOrigem tipo=\"") + o.tipo + "\">doc-" + o.tipo + "</ns1:documentoOrigem>");
    guias += guia;
  }
  ScriptEnvio("2600000123", guias);
  Operacao().EnviaGNRE();

  const TTResultLote_GNRE& r = gnre->WebServices().Retorno().GNRERetorno();
  ASSERT_EQ(r.resGuia.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(origens[i].tipo);
    EXPECT_EQ(r.resGuia[i].NumDocOrigem, origens[i].numDocOrigem);
  }
  const TGuiaCollectionItem& g = r.resGuia[0];
  EXPECT_EQ(g.qrcodePayload, "00020101021226PIX");
  EXPECT_EQ(g.InfoComplementares, "Guia de teste");
  EXPECT_EQ(g.dadosPagamento.data, DateTime::Encode(2026, 12, 12, 8, 30, 0));
  EXPECT_EQ(g.dadosPagamento.autenticacao, "AUT1");
  EXPECT_EQ(g.dadosPagamento.banco, "001");
  EXPECT_EQ(g.dadosPagamento.agencia, "1234");
  EXPECT_EQ(g.dadosPagamento.txId, "TX9");
  EXPECT_EQ(g.dadosPagamento.e2eId, "E2E9");
  EXPECT_EQ(g.dadosPagamento.pspPagador, "PSP");
  EXPECT_TRUE(r.resGuia[1].qrcodePayload.empty());
  ASSERT_EQ(r.resRejeicaoGuia.Count(), 1);
  EXPECT_EQ(r.resRejeicaoGuia[0].SequencialGuia, 1);
  EXPECT_EQ(r.resRejeicaoGuia[0].CodMotivoRejeicao, 7);
  EXPECT_EQ(r.resRejeicaoGuia[0].DescMotivoRejeicao, "Aviso");
  EXPECT_EQ(r.resRejeicaoGuia[0].NomeCampo, "cep");
  // The row gets the first guide; the last one is the one printed.
  EXPECT_EQ(Linha(7).numero, "1");
  ASSERT_EQ(gnre->GuiasRetorno().Count(), 1);
  EXPECT_EQ(gnre->GuiasRetorno()[0].GNRE.NumeroControle, "5");
}

TEST_F(EnvioGnreTest, ConsultShowsTheResultAndTouchesNothing) {
  servidor->Script(kGnrePathResultado,
                   ScriptedReply::With(200, GnreResultadoLote(402, "Processado", "", GuiaComNumero("111"), true)));
  Operacao().ConsultaGNRE();
  const std::string memo = Memo();
  EXPECT_NE(memo.find("Consulta GNRE\nambiente: 2 - Homologação\ncodigo: 402\n"), std::string::npos) << memo;
  EXPECT_TRUE(impressora.impressoes.empty());
  ExpectLinhaVazia(7);
}

// A batch the service accepted but had not finished when the send gave up
// may still be issued: its receipt is kept, and the consult that finds the
// guide issued writes the row as the send would have, so the guide is
// neither lost nor sent twice.
TEST_F(EnvioGnreTest, ABatchStillProcessingKeepsItsReceiptForTheConsultThatFindsItIssued) {
  ScriptEnvio("2600000555", "", 401, "Lote em processamento");
  EXPECT_ANY_THROW(Operacao().EnviaGNRE());
  LinhaLfgnre l = Linha(7);
  EXPECT_EQ(l.recibo, "2600000555");
  EXPECT_EQ(l.numero, "");
  EXPECT_EQ(l.dataAut, DateTime{});

  // Still processing at the consult: nothing more is written.
  Operacao().ConsultaGNRE();
  EXPECT_EQ(Linha(7).numero, "");

  clock.Advance(24 * 60 * 60 * 1000);
  servidor->Script(kGnrePathResultado, ScriptedReply::With(200, GnreResultadoLote(402, "Processado", "2600000555",
                                                                                  GuiaComNumero("111"), true)));
  Operacao().ConsultaGNRE();
  l = Linha(7);
  EXPECT_EQ(l.recibo, "2600000555");
  EXPECT_EQ(l.numero, "111");
  EXPECT_FALSE(l.chave.empty());
  EXPECT_EQ(l.dataAut, DateTime::Encode(2026, 12, 13, 9, 0, 0));
  EXPECT_TRUE(Contem(Arquivos(mes + "/XML"), "111-guia.xml")) << ::testing::PrintToString(Arquivos(mes + "/XML"));

  // A second consult finds the row recorded and leaves it.
  clock.Advance(60 * 1000);
  Operacao().ConsultaGNRE();
  EXPECT_EQ(Linha(7).dataAut, DateTime::Encode(2026, 12, 13, 9, 0, 0));
}

}  // namespace
}  // namespace quenlo::testing
