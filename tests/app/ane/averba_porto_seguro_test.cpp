/*
 * Drives AverbaPortoSeguro end to end against the fake Porto Seguro portal: SetUp writes the test
 * CA, a SICRTC row and the CT-e XML under a temporary company folder, then builds a Tdtm_DFE
 * connected to that folder with the portal credentials. Each run logs in and uploads, then logs in
 * and consults, and the results land in three places: the memo text, the UI messages and the
 * SEG_AVERB field of the row. The tests script the portal's document replies in order and check
 * all three places plus the requests the portal received.
 */
#include "app/ane/averba_porto_seguro.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "app/dtm_dfe.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "tests/app/ane/portal_fake.h"
#include "tests/services/ane/ane_provider_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo::testing {
namespace {

const std::string kChave = "35261211222333000181570010000000421000000421";
// The trailing blank is part of the reply; the displayed and stored averbação number drops it,
// while the bracketed "Protocolo:" text keeps it.
const std::string kProtocolo = "PS0000000000000000000000000000000000007 ";  // 40 with the blank
const std::string kUpload = "{\"success\":1,\"P\":1,\"prot\":\"" + kProtocolo + "\"}";
const std::string kConsulta = "{\"success\":1,\"D\":1,\"prot\":\"" + kProtocolo + "\"}";

class AverbaPortoSeguroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    platform::ForceDirectories(empresa);
    WriteFileBytes(raiz + "/TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n");
    erp_tables::ErpTableWriter("SICRTC", empresa)
        .Row({{"CODIGO_CRT", "000042"}, {"SERIE_CRT", "1"}, {"SITUAC_CTE", "A"}, {"CH_CTE", kChave}})
        .Write();
    xml = empresa + "/CTE/XML/" + kChave + "-cte.XML";
    WriteFileBytes(xml, "<CTe/>");
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = empresa;
    opcoes.relogio = &relogio;
    opcoes.arquivoLogAcesso = programa / "KPLOGACESSO.LOG";
    dtm = std::make_unique<Tdtm_DFE>(opcoes);
    dtm->sPath_Empresa = empresa;
    dtm->AdsConnection1.SetPath(empresa);
    dtm->AdsConnection1.Connect();
    dtm->sCte_No = "000042";
    dtm->sCte_Serie = "1";
    dtm->sSEGURADORA_User = "demo.seguro";
    dtm->sSEGURADORA_PSW = "seg123";
    // Two replies in order: the first answers the upload form, the second the consult form.
    portal.respostasDocumento = {kUpload, kConsulta};
    // Interactions recorded during setup must not count in the tests' expectations.
    ui.Clear();
  }
  void TearDown() override {
    dtm.reset();
    platform::SetCurrentUi(nullptr);
  }

  // Destroys the data module first, so the row is read only through a fresh connection; a test
  // must not use dtm after calling this.
  std::string SegAverb() {
    dtm.reset();
    platform::db::Connection conexao(empresa);
    conexao.Connect();
    platform::db::Table t(conexao);
    t.SetTableName("SICRTC");
    t.Open();
    // The sentinel lets a missing row fail the comparison instead of crashing.
    if (!t.Locate("CODIGO_CRT", {platform::db::FieldValue::FromText("000042")})) return "<no row>";
    return t.FieldByName("SEG_AVERB").AsString();
  }

  TempDir programa;
  VariavelDeAmbiente envPrograma{"QUENLO_PROGRAM_DIR", programa.Path()};
  TempDir pasta;
  std::string raiz = pasta / "SIS";
  std::string empresa = raiz + "/FIRMA01";
  std::string xml;
  PortalFake portal;
  platform::RecordingUi ui;
  platform::ManualClock relogio{platform::DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
  std::unique_ptr<Tdtm_DFE> dtm;
  QPlainTextEdit memoDados;
  platform::FileDialogOptions openDialog;
  // The routine writes its report into memoDados and leaves the file dialog settings in
  // openDialog.
  TelaPortoSeguro tela{&memoDados, &openDialog, portal.Url()};
};

TEST_F(AverbaPortoSeguroTest, UploadsConsultsAndStoresTheProtocol) {
  AverbaPortoSeguro(*dtm, tela);

  const std::string protocolo = "PS0000000000000000000000000000000000007";
  EXPECT_EQ(memoDados.toPlainText().toStdString(),
            "Resultado da Consulta\nProtocolo => " + protocolo + "\nChave     => " + kChave +
                "\nResultado da Consulta: \nProtocolo: [" + kProtocolo + "]\nNúmero da Averbação:" + protocolo);
  // The message uses carriage returns where the memo uses line breaks.
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Resultado da Consulta: \rProtocolo: [" + kProtocolo + "]"});
  EXPECT_EQ(dtm->sAverbacao.NO_AVERBACAO, protocolo);
  const std::vector<ReceivedRequest> pedidos = portal.Servidor().Received();
  // Two logins, each followed by one document form: index 1 is the upload, index 3 the consult.
  ASSERT_EQ(pedidos.size(), 4u);
  // Only the consult sends the document key.
  EXPECT_EQ(CampoDoFormulario(pedidos[1].body, "chave"), "<absent>");
  EXPECT_EQ(CampoDoFormulario(pedidos[3].body, "chave"), kChave);
  EXPECT_EQ(SegAverb(), protocolo);
}

// The consult reply carries an extra field after the protocol; only the text up to the protocol's
// closing quote is kept.
TEST_F(AverbaPortoSeguroTest, AShortProtocolIsStoredWithoutTheRestOfTheReply) {
  portal.respostasDocumento = {"{\"success\":1,\"P\":1,\"prot\":\"PS123\"}",
                               "{\"success\":1,\"D\":1,\"prot\":\"PS123\",\"msg\":\"ok\"}"};
  AverbaPortoSeguro(*dtm, tela);

  EXPECT_EQ(memoDados.toPlainText().toStdString(),
            "Resultado da Consulta\nProtocolo => PS123\nChave     => " + kChave +
                "\nResultado da Consulta: \nProtocolo: [PS123]\nNúmero da Averbação:PS123");
  EXPECT_EQ(dtm->sAverbacao.NO_AVERBACAO, "PS123");
  EXPECT_EQ(SegAverb(), "PS123");
}

TEST_F(AverbaPortoSeguroTest, MissingXmlAsksForAFile) {
  struct Caso {
    std::string nome;
    platform::Answer resposta;
    // The empty path is both the queued dialog result and the marker for "write no file".
    std::string escolhido;  // "" = dialog cancelled
    std::size_t pedidos;
    std::string chave;
    // Empty means the routine must return without raising.
    std::string falha;  // what the routine raises
  };
  const std::string outra = "35261211222333000181570010000000421000000999";
  // "No" makes no request and keeps the key; a chosen file makes four requests and takes its key
  // from the file name, even when the folder name holds a dash.
  const std::vector<Caso> casos = {
      {"no", platform::Answer::No, "", 0, kChave, ""},
      // A cancelled dialog goes on with the missing file: the portal login
      // happens, then the upload fails naming the file.
      {"yes, then cancelled", platform::Answer::Yes, "", 1, kChave,
       "Arquivo não encontrado: " + empresa + "/CTE/XML/" + kChave + "-cte.XML"},
      {"yes, file chosen in a folder with a dash", platform::Answer::Yes,
       pasta / ("copias-2026/" + outra + "-cte.XML"), 4, outra, ""},
  };
  // Without the expected XML the routine first asks whether to look for the file.
  std::filesystem::remove(xml);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ui.Clear();
    portal.Servidor().ClearReceived();
    portal.respostasDocumento = {kUpload, kConsulta};
    // Cleared so each case shows which key the routine set.
    dtm->sCte_Chave.clear();
    ui.QueueAnswer(caso.resposta);
    if (caso.resposta == platform::Answer::Yes) ui.QueueOpenFile(caso.escolhido);
    // The chosen file gets distinct content so the upload body proves which file was sent.
    if (!caso.escolhido.empty()) WriteFileBytes(caso.escolhido, "<CTe>escolhido</CTe>");

    std::string falha;
    try {
      AverbaPortoSeguro(*dtm, tela);
    } catch (const platform::Exception& e) {
      falha = e.what();
    }
    EXPECT_EQ(falha, caso.falha);

    ASSERT_FALSE(ui.Interactions().empty());
    // The prompt shows the path with backslashes and carriage returns, whatever separator the file
    // was written with.
    EXPECT_EQ(ui.Interactions().front().text,
              "Documento:000042 - 1\rXML: " + empresa + "\\CTE\\XML\\" + kChave +
                  "-cte.XML\r\rNão encontrado. Deseja buscar manualmente");
    EXPECT_EQ(portal.Servidor().ReceivedCount(), caso.pedidos);
    EXPECT_EQ(dtm->sCte_Chave, caso.chave);
    if (!caso.escolhido.empty()) {
      // Index 1 is the upload form that follows the first login.
      EXPECT_EQ(CampoDoFormulario(portal.Servidor().Received()[1].body, "file"), "<CTe>escolhido</CTe>");
      EXPECT_EQ(openDialog.title, "Selecione o CTe");
      EXPECT_EQ(openDialog.filter, "Arquivos XML (*.XML)|*.XML|Todos os Arquivos (*.*)|*.*");
    }
  }
}

TEST_F(AverbaPortoSeguroTest, ConsultNotFoundEndsSilentlyAndRejectionPropagates) {
  // A consult reply with no D mark leaves memo and messages empty.
  portal.respostasDocumento = {kUpload, "{\"success\":1}"};
  AverbaPortoSeguro(*dtm, tela);
  EXPECT_TRUE(memoDados.toPlainText().isEmpty());
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});

  // A single reply with D and no P fails at the upload, so the consult is never reached.
  portal.respostasDocumento = {"{\"success\":1,\"D\":1}"};
  try {
    AverbaPortoSeguro(*dtm, tela);
    ADD_FAILURE() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Arquivo rejeitado: ;Motivo: Arquivo já averbado.");
  }
  // A rejected document leaves SEG_AVERB empty.
  EXPECT_EQ(SegAverb(), "");
}

}  // namespace
}  // namespace quenlo::testing
