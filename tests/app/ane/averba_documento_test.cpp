/*
 * Tests of Averba_Documento and EnviarAverbacao against fake insurer endpoints. The fixture writes
 * ERP tables and document XML files under a company folder and opens a data module on them. It
 * routes messages to a recording UI. Each test scripts the insurer's reply and then checks the
 * memo lines, the UI messages, the endorsement record, the stored table columns and the request
 * body sent.
 */
#include "app/ane/averba_documento.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

#include "app/dtm_dfe.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "tests/fakes/ane_fake.h"
#include "tests/services/ane/ane_provider_fixture.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo::testing {
namespace {

using erp_tables::ErpTableWriter;

// The 44-character key of CT-e 000042, also used to name its XML file.
const std::string kChaveCte = "35261211222333000181570010000000421000000421";
// The key stored in SIMDFEREG for MDF-e 000000042, which also names its XML file.
const std::string kChaveMdfe = "35261211222333000181580010000000421000000425";
// Each test expects this line to stay first in the memo, with any reply lines added after it.
const std::string kLinhaAnterior = "Ambiente: Homologação";

// The ERP company folder with the CT-e and MDF-e tables, a data module on
// it and the endorsement component of the fixture pointed at the fakes.
class AverbaDocumentoTest : public AneProviderFixture {
 protected:
  void SetUp() override {
    AneProviderFixture::SetUp();
    ui.SetEcho(false);
    // Messages shown during a test go to the recording UI and are read back with
    // ui.MessageTexts(); TearDown unregisters it.
    platform::SetCurrentUi(&ui);
    platform::ForceDirectories(empresa);
    WriteFileBytes(raiz + "/TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n");
    // CT-e 41's key is one character short.
    ErpTableWriter("SICRTC", empresa)
        .Row({{"CODIGO_CRT", "000041"}, {"SERIE_CRT", "1"}, {"SITUAC_CTE", "A"}, {"CH_CTE", kChaveCte.substr(0, 43)}})
        .Row({{"CODIGO_CRT", "000042"}, {"SERIE_CRT", "1"}, {"SITUAC_CTE", "A"}, {"CH_CTE", kChaveCte}})
        .Row({{"CODIGO_CRT", "000044"},
              {"SERIE_CRT", "1"},
              {"SITUAC_CTE", "A"},
              {"CH_CTE", "35261211222333000181570010000000441000000444"}})
        .Write();
    // The manifest row and its register row share CODIGO_MD; only the register row holds the key.
    ErpTableWriter("SIMDFE", empresa).Row({{"CODIGO_MD", "000000042"}, {"SERIE", "1"}}).Write();
    ErpTableWriter("SIMDFEREG", empresa)
        .Row({{"CODIGO_MD", "000000042"}, {"SERIE_MD", "1"}, {"CHAVE", kChaveMdfe}})
        .Write();
    // Windows-1252 bytes and LF endings: the component gets UTF-8 and CR LF.
    WriteFileBytes(empresa + "/CTE/XML/" + kChaveCte + "-cte.XML", "<CTe>\n<obs>a\xE7\xE3o</obs>\n</CTe>");
    // This file starts with a UTF-8 byte order mark; the MDF-e test checks that the mark is not
    // sent.
    WriteFileBytes(empresa + "/MDFE/XML/" + kChaveMdfe + "-mdfe.XML", "\xEF\xBB\xBF<MDFe/>");

    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = empresa;
    opcoes.relogio = &relogio;
    opcoes.arquivoLogAcesso = pasta / "KPLOGACESSO.LOG";
    dtm = std::make_unique<Tdtm_DFE>(opcoes);
    dtm->sPath_Empresa = empresa;
    dtm->AdsConnection1.SetPath(empresa);
    dtm->AdsConnection1.Connect();
    // Numbers and series that match the rows written above, so the default lookups find CT-e
    // 000042 and MDF-e 000000042.
    dtm->sCte_No = "000042";
    dtm->sCte_Serie = "1";
    dtm->sMDFe_No = "000000042";
    dtm->sMDFe_Serie = "1";
    // The memo holds an earlier line, as in the window, so the reply's
    // leading blank line shows.
    memoDados.setPlainText(QString::fromStdString(kLinhaAnterior));
    // Discards anything recorded during setup, so each test sees only its own messages.
    ui.Clear();
  }
  void TearDown() override {
    // The data module is freed before the UI is unregistered.
    dtm.reset();
    platform::SetCurrentUi(nullptr);
  }

  std::vector<std::string> Linhas() const {
    std::vector<std::string> linhas;
    // Split on '\n', so a blank line shows as an empty string; "a\n\nb" gives {"a", "", "b"}.
    for (const QString& l : memoDados.toPlainText().split('\n')) linhas.push_back(l.toStdString());
    return linhas;
  }

  // A column of the CT-e or MDF-e row as stored on disk.
  std::string Coluna(const std::string& tabela, const std::string& chave, const std::string& valor,
                     const std::string& coluna) {
    // A separate connection reads what is on disk, not what the module's open tables hold.
    platform::db::Connection conexao(empresa);
    conexao.Connect();
    platform::db::Table t(conexao);
    t.SetTableName(tabela);
    t.Open();
    // "<no row>" keeps a missing row apart from an empty column.
    if (!t.Locate(chave, {platform::db::FieldValue::FromText(valor)})) return "<no row>";
    return t.FieldByName(coluna).AsString();
  }

  void RespondeATM(const std::string& operacao, const std::string& response) {
    // The fake insurer answers "/hom/atm" with status 200 and a body that RespostaATM builds
    // around the operation name.
    seguro->Script("/hom/atm", ScriptedReply::With(200, RespostaATM(operacao, response)));
  }

  std::string raiz = pasta / "SIS";
  std::string empresa = raiz + "/FIRMA01";
  platform::RecordingUi ui;
  platform::ManualClock relogio{platform::DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
  std::unique_ptr<Tdtm_DFE> dtm;
  QPlainTextEdit memoDados, memoResp, memoRespWS;
  // The three memos the endorsement writes into: lines, raw reply and web-service reply.
  TelaAverbacao tela{&memoDados, &memoResp, &memoRespWS};
};

TEST_F(AverbaDocumentoTest, CteWithTwoInsuranceItemsListsBothAndStoresTheLast) {
  ane->Configuracoes().Geral().SetTipoDoc(tdCTe);
  // The ATM provider runs in this test.
  Selecionar(segATM);
  RespondeATM("averbaCTe",
              "<Response><Numero>42</Numero><Serie>1</Serie><Filial>01</Filial>"
              "<CNPJCli>11222333000181</CNPJCli><tpDoc>57</tpDoc>"
              "<Averbado><dhAverbacao>2026-12-12T10:30:45</dhAverbacao><Protocolo>P-77</Protocolo>"
              "<DadosSeguro><NumeroAverbacao>0600123</NumeroAverbacao><CNPJSeguradora>33000000000191"
              "</CNPJSeguradora><NomeSeguradora>Seguradora X</NomeSeguradora><NumApolice>AP-1</NumApolice>"
              "<TpMov>1</TpMov><TpDDR>2</TpDDR><ValorAverbado>100</ValorAverbado>"
              "<RamoAverbado>RCTR-C</RamoAverbado></DadosSeguro>"
              "<DadosSeguro><NumeroAverbacao>0600124</NumeroAverbacao><CNPJSeguradora>61074175000138"
              "</CNPJSeguradora><NomeSeguradora>Seguradora Y</NomeSeguradora><NumApolice>AP-2</NumApolice>"
              "<TpMov>2</TpMov><TpDDR>3</TpDDR><ValorAverbado>1234.5</ValorAverbado>"
              "<RamoAverbado>RCF-DC</RamoAverbado></DadosSeguro></Averbado>"
              "<Infos><Info><Codigo>70</Codigo><Descricao>Averbado</Descricao></Info></Infos></Response>");

  // Type 1 selects the CT-e path.
  ASSERT_TRUE(Averba_Documento(*dtm, *ane, tela, 1));

  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(dtm->sCte_Chave, kChaveCte);
  EXPECT_EQ(platform::ToNativePath(dtm->sCTe_Arq_XML), empresa + "/CTE/XML/" + kChaveCte + "-cte.XML");
  // A blank line follows the earlier line, and the value 1234.5 is shown with a decimal comma as
  // "1234,5". Each insurance item ends with a dashed line.
  const std::vector<std::string> esperado = {
      kLinhaAnterior, "", "Retorno da solicitação de Averbação", "Numero   : 42", "Serie    : 1", "Filial   : 01",
      "CNPJ     : 11222333000181", "Tipo Doc : 57", "Averbado : 12/12/2026 10:30:45", "Protocolo: P-77",
      " ", "Dados do Seguro:",
      "Numero Averbação: 0600123", "CNPJ Seguradora : 33000000000191", "Nome Seguradora : Seguradora X",
      "Numero Apolice  : AP-1", "Tipo Movimento  : 1", "Tipo de DDR     : 2", "Valor Averbado  : 100",
      "Ramo Averbado   : RCTR-C", "---------",
      "Numero Averbação: 0600124", "CNPJ Seguradora : 61074175000138", "Nome Seguradora : Seguradora Y",
      "Numero Apolice  : AP-2", "Tipo Movimento  : 2", "Tipo de DDR     : 3", "Valor Averbado  : 1234,5",
      "Ramo Averbado   : RCF-DC", "---------",
      " ", "Informações:", "Código  : 70", "Mensagem: Averbado", "---------",
      " ", "Alerta(s):", "Código  : 70", "Mensagem: Averbado", "Correção: ", "---------"};
  EXPECT_EQ(Linhas(), esperado);

  const TAVERBACAO& a = dtm->sAverbacao;
  // The record takes its insurance fields from the second, last item, and the protocol, document
  // type and date from the reply's header.
  EXPECT_EQ(a.NO_AVERBACAO + "|" + a.CNPJ_SEGURADORA + "|" + a.NOME_SEGURADORA + "|" + a.NO_APOLICE + "|" +
                a.TIPO_MOV + "|" + a.TIPO_DDR + "|" + a.RAMO_AVERBADO + "|" + a.PROTOCOLO + "|" + a.TIPO_DOC +
                "|" + a.DATA_HORA,
            "0600124|61074175000138|Seguradora Y|AP-2|2|3|RCF-DC|P-77|57|12/12/2026 10:30:45");
  // The last item's value, 1234.5.
  EXPECT_EQ(a.VR_AVERBADO, platform::Money::FromUnits(12345000));
  EXPECT_EQ(memoResp.toPlainText().toStdString(), ane->WebService().Enviar().XmlRetorno());
  EXPECT_FALSE(memoResp.toPlainText().isEmpty());
  EXPECT_EQ(memoRespWS.toPlainText(), memoResp.toPlainText());
  // The document list is empty once the run is over.
  EXPECT_EQ(ane->Documentos().Count(), 0u);

  // The document went out as UTF-8 text with CR LF line ends.
  EXPECT_NE(seguro->Last().body.find("<obs>ação</obs>"), std::string::npos) << seguro->Last().body;
  // Row 000042 stores the last item's number, insurer name and CNPJ.
  EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_AVERB"), "0600124");
  EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEGURADORA"), "Seguradora Y");
  EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_CNPJ"), "61074175000138");
}

// Three encodings of the same accented text: each must reach the insurer once as UTF-8, inside
// CDATA, without the mark or line breaks between tags.
TEST_F(AverbaDocumentoTest, AccentedCteReachesTheInsurerEncodedOnce) {
  const struct {
    const char* nome;
    std::string bytes;
  } casos[] = {
      {"UTF-8 without mark", "<CTe>\n<obs>S\xC3\xA3o Jo\xC3\xA3o \xE2\x80\x93 a\xC3\xA7\xC3\xA3o</obs>\n</CTe>"},
      {"UTF-8 with mark", "\xEF\xBB\xBF<CTe>\r\n<obs>S\xC3\xA3o Jo\xC3\xA3o \xE2\x80\x93 a\xC3\xA7\xC3\xA3o</obs></CTe>"},
      {"Windows-1252", "<CTe>\r\n<obs>S\xE3o Jo\xE3o \x96 a\xE7\xE3o</obs>\r\n</CTe>"},
  };
  ane->Configuracoes().Geral().SetTipoDoc(tdCTe);
  Selecionar(segATM);
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Rewrites the same file for each case before sending again.
    WriteFileBytes(empresa + "/CTE/XML/" + kChaveCte + "-cte.XML", caso.bytes);
    RespondeATM("averbaCTe", "<Response><Numero>42</Numero></Response>");

    ASSERT_TRUE(Averba_Documento(*dtm, *ane, tela, 1));

    const std::string body = seguro->Last().body;
    EXPECT_NE(body.find("<xmlCTe><![CDATA[<CTe><obs>São João – ação</obs></CTe>]]></xmlCTe>"), std::string::npos)
        << body;
    EXPECT_EQ(body.find("\xC3\x83"), std::string::npos) << body;  // no "Ã": nothing encoded twice
  }
}

// Numbers 000099 match no row, so storing fails. The run still returns true, reports the failure,
// and keeps the protocol in the record.
TEST_F(AverbaDocumentoTest, AStoreThatFailsIsReportedAndTheRunGoesOn) {
  const struct {
    const char* nome;
    TTipoDoc tipo;
    const char* operacao;
    std::vector<std::string> mensagens;
  } casos[] = {
      {"CT-e row gone", tdCTe, "averbaCTe", {"Documento: 000099\rNão Gravou o No da Averbação no CT-e"}},
      // An MDF-e run shows argument 4 as it came, in the CT-e number.
      {"MDF-e row gone", tdMDFe, "declaraMDFe",
       {"MDF-e não encontrado", "Documento: 000099\rNão Gravou o No da Averbação no CT-e"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ui.Clear();
    dtm->sCte_No = "000099";
    dtm->sMDFe_No = "000000099";
    ane->Configuracoes().Geral().SetTipoDoc(caso.tipo);
    Selecionar(segATM);
    // The document is given directly, so the failure shows only at the storing step.
    NovoDocumento("<Doc/>");
    RespondeATM(caso.operacao,
                "<Response><Averbado><Protocolo>P-1</Protocolo><DadosSeguro><NumeroAverbacao>0600123"
                "</NumeroAverbacao></DadosSeguro></Averbado><Declarado><Protocolo>P-1</Protocolo></Declarado>"
                "</Response>");

    // The numbers 000099 set above are the ones the storing step uses.
    EXPECT_TRUE(EnviarAverbacao(*dtm, *ane, tela));

    // The MDF-e case also reports the missing manifest before the shared storing message.
    EXPECT_EQ(ui.MessageTexts(), caso.mensagens);
    EXPECT_EQ(dtm->sAverbacao.PROTOCOLO, "P-1");
    EXPECT_EQ(ane->Documentos().Count(), 0u);
    // The rows that do exist are left untouched in both cases.
    EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_AVERB"), "");
    EXPECT_EQ(Coluna("SIMDFE", "CODIGO_MD", "000000042", "MAVE_PROTO"), "");
  }
}

// An NF-e reply is listed in the memo and copied into the record, but a message says storing is
// not available and no table changes.
TEST_F(AverbaDocumentoTest, AnEndorsedNfeIsListedButNotStored) {
  ane->Configuracoes().Geral().SetTipoDoc(tdNFe);
  Selecionar(segATM);
  NovoDocumento("<NFe/>");
  RespondeATM("averbaNFe",
              "<Response><tpDoc>55</tpDoc><Averbado><dhAverbacao>2026-12-12T10:30:45</dhAverbacao>"
              "<Protocolo>N-1</Protocolo><DadosSeguro><NumeroAverbacao>0700001</NumeroAverbacao>"
              "</DadosSeguro></Averbado></Response>");

  EXPECT_TRUE(EnviarAverbacao(*dtm, *ane, tela));

  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Gravação da Averbação Não desenvolvida"});
  const std::vector<std::string> linhas = Linhas();
  // Index 7 is the "Tipo Doc" line, as in the first test's layout; the lines before it are the
  // earlier line, the blank line, the title and the fixed header fields.
  EXPECT_EQ(std::vector<std::string>(linhas.begin() + 7, linhas.begin() + 13),
            (std::vector<std::string>{"Tipo Doc : 55", "Averbado : 12/12/2026 10:30:45", "Protocolo: N-1", " ",
                                      "Dados do Seguro:", "Numero Averbação: 0700001"}));
  EXPECT_EQ(dtm->sAverbacao.NO_AVERBACAO, "0700001");
  EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_AVERB"), "");
  EXPECT_EQ(Coluna("SIMDFE", "CODIGO_MD", "000000042", "MAVE_PROTO"), "");
}

// Each broken document is refused before anything is sent: the insurer gets no request and the
// memo keeps only its earlier line.
TEST_F(AverbaDocumentoTest, UnusableDocumentsAreReportedAndNothingIsSent) {
  struct Caso {
    std::string nome;
    int tipo;
    std::string numero;
    std::function<void()> prepara;
    std::string mensagem;
  };
  const std::string xmlCte = empresa + "\\CTE\\XML\\" + kChaveCte + "-cte.XML";
  // The XML-missing messages have no space after "Documento:" and an empty line before "Não
  // encontrado"; the paths use backslashes.
  const std::vector<Caso> casos = {
      {"CT-e not in the table", 1, "000099", [] {}, "Documento: 000099 - 1\rNão encontrado"},
      {"key of 43 characters", 1, "000041", [] {},
       "Documento: 000041 - 1\rChave: " + kChaveCte.substr(0, 43) + "\rIncorreta"},
      {"CT-e XML missing", 1, "000044", [] {},
       "Documento:000044 - 1\rXML: " + empresa + "\\CTE\\XML\\35261211222333000181570010000000441000000444-cte.XML"
       "\r\rNão encontrado"},
      {"MDF-e XML missing", 2, "000000042",
       [this] { std::filesystem::remove(empresa + "/MDFE/XML/" + kChaveMdfe + "-mdfe.XML"); },
       "Documento:000000042 - 1\rXML: " + empresa + "\\MDFE\\XML\\" + kChaveMdfe + "-mdfe.XML\r\rNão encontrado"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ui.Clear();
    caso.prepara();
    (caso.tipo == 1 ? dtm->sCte_No : dtm->sMDFe_No) = caso.numero;
    ane->Configuracoes().Geral().SetTipoDoc(caso.tipo == 1 ? tdCTe : tdMDFe);
    Selecionar(segATM);
    EXPECT_FALSE(Averba_Documento(*dtm, *ane, tela, caso.tipo));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{caso.mensagem});
    EXPECT_EQ(seguro->ReceivedCount(), 0u);
    EXPECT_EQ(memoDados.toPlainText().toStdString(), kLinhaAnterior);
  }
}

// A reply with no insurance items fills the protocol and date only. The record's number stays
// empty and the row is found but not changed.
TEST_F(AverbaDocumentoTest, ReplyWithoutInsuranceItemsOnlyLocatesTheRow) {
  ane->Configuracoes().Geral().SetTipoDoc(tdCTe);
  Selecionar(segATM);
  RespondeATM("averbaCTe",
              "<Response><Numero>42</Numero><Averbado><dhAverbacao>2026-12-12T00:00:00</dhAverbacao>"
              "<Protocolo>P-9</Protocolo></Averbado></Response>");
  ASSERT_TRUE(Averba_Documento(*dtm, *ane, tela, 1));
  EXPECT_EQ(dtm->sAverbacao.DATA_HORA, "12/12/2026");  // midnight: the date alone
  EXPECT_EQ(dtm->sAverbacao.NO_AVERBACAO, "");
  EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_AVERB"), "");
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
}

// An error reply is listed in the memo but stores nothing: no date, no protocol, no column.
TEST_F(AverbaDocumentoTest, ErrorsAreListedAndNothingIsStored) {
  ane->Configuracoes().Geral().SetTipoDoc(tdCTe);
  Selecionar(segATM);
  RespondeATM("averbaCTe",
              "<Response><Erros><Erro><Codigo>901</Codigo><Descricao>Usuario invalido</Descricao>"
              "<ValorEsperado>x</ValorEsperado><ValorInformado>y</ValorInformado></Erro></Erros></Response>");
  ASSERT_TRUE(Averba_Documento(*dtm, *ane, tela, 1));
  const std::vector<std::string> linhas = Linhas();
  // The last eight memo lines are the error block.
  const std::vector<std::string> erros(linhas.end() - 8, linhas.end());
  EXPECT_EQ(erros, (std::vector<std::string>{" ", "Erro(s):", "Código  : 901", "Mensagem: Usuario invalido",
                                             "Correção: ", "Valor Esperado: x", "Valor Informado: y", "---------"}));
  // No date came back: no made-up date in the record.
  EXPECT_EQ(dtm->sAverbacao.DATA_HORA, "");
  EXPECT_EQ(dtm->sAverbacao.PROTOCOLO, "");
  EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_AVERB"), "");
}

// The ELT provider answers on "/hom/elt" through the other fake. Its lines come from the reply,
// including the CT-e key it returns, and the record's CNPJ_SEGURADORA is the CNPJ the reply
// carries.
TEST_F(AverbaDocumentoTest, EltReplyShowsItsOwnLinesAndTakesTheCnpjFromTheReply) {
  ane->Configuracoes().Geral().SetTipoDoc(tdCTe);
  Selecionar(segELT);
  aberto->Script("/hom/elt", ScriptedReply::With(200, RespostaELT("1", "Arquivo recebido", "PR-1",
                                                                  "2026-12-12T10:30:00")));
  ASSERT_TRUE(Averba_Documento(*dtm, *ane, tela, 1));
  const std::vector<std::string> linhas = Linhas();
  // The earlier line, the blank line and the nine lines of the ELT header.
  const std::vector<std::string> cabecalho(linhas.begin(), linhas.begin() + 11);
  EXPECT_EQ(cabecalho, (std::vector<std::string>{
                           kLinhaAnterior, "", "Retorno da solicitação de Averbação", "CNPJ     : 11222333000181",
                           "CTE      : 35240511222333000181570010000001231000001234",
                           "Data/Hora: 12/12/2026 10:30:00", "Arquivo  : ", "Doc      : ", "Codigo   : ",
                           "Protocolo: PR-1", "Status   : Processado"}));
  EXPECT_EQ(dtm->sAverbacao.CNPJ_SEGURADORA, "11222333000181");
  EXPECT_EQ(dtm->sAverbacao.PROTOCOLO, "PR-1");
  // ELT carries no endorsement number: the row is only located.
  EXPECT_EQ(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_AVERB"), "");
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
}

// A declared MDF-e stores its protocol and seal date in the manifest row. The record's DATA_HORA
// stays empty, and the file's byte order mark is not sent.
TEST_F(AverbaDocumentoTest, DeclaredMdfeStoresProtocolAndSealDate) {
  ane->Configuracoes().Geral().SetTipoDoc(tdMDFe);
  Selecionar(segATM);
  RespondeATM("declaraMDFe",
              "<Response><tpDoc>58</tpDoc><Declarado><dhChancela>2026-12-12T08:00:05</dhChancela>"
              "<Protocolo>D-5</Protocolo></Declarado></Response>");
  // Type 2 selects the MDF-e path.
  ASSERT_TRUE(Averba_Documento(*dtm, *ane, tela, 2));
  const std::vector<std::string> linhas = Linhas();
  EXPECT_EQ(std::vector<std::string>(linhas.end() - 3, linhas.end()),
            (std::vector<std::string>{"Tipo Doc : 58", "Chancel. : 12/12/2026 08:00:05", "Protocolo: D-5"}));
  EXPECT_EQ(Coluna("SIMDFE", "CODIGO_MD", "000000042", "MAVE_PROTO"), "D-5");
  EXPECT_EQ(Coluna("SIMDFE", "CODIGO_MD", "000000042", "MAVE_DTCHA"), "12/12/2026 08:00:05");
  EXPECT_EQ(dtm->sAverbacao.DATA_HORA, "");
  EXPECT_NE(seguro->Last().body.find("<MDFe/>"), std::string::npos);
  // The mark that starts the MDF-e file written in SetUp is absent from the body.
  EXPECT_EQ(seguro->Last().body.find("\xEF\xBB\xBF"), std::string::npos);
}

}  // namespace
}  // namespace quenlo::testing
