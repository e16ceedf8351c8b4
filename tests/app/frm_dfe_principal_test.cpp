/*
 * Tests the main DF-e window and its data module against a demo ERP tree built in a temporary
 * folder, with a recording UI catching every message and a stepping clock driving the time log.
 * Each test calls Start, which builds a Tdtm_DFE from the company folder argument and then the
 * window from the whole argument list. FormActivate then dispatches on the shortcut code in the
 * third argument. Results are read from the window's panels, pages and memos, from the data
 * module's fields, from step names parsed out of the time log, and from files and tables left in
 * the company folder.
 */
#include "app/frm_dfe_principal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>

#include "app/dtm_dfe.h"
#include "platform/db/table.h"
#include "tests/fakes/fake_server.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tests/app/pasta_gnre.h"
#include "tools/demo_erp/demo_erp_tree.h"
#include "tools/demo_services/demo_catalog.h"

namespace quenlo {
namespace {

using platform::DateTime;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Every reading moves the clock on 20 ms, so every step of the time log is
// slow enough to be written and the steps of a run can be read back.
class SteppingClock final : public platform::Clock {
 public:
  // Now adds 20 ms before returning, so successive readings come 20, 40, 60 ms after the starting
  // instant. TickMs only reports the last value and never advances it.
  DateTime Now() const override { return DateTime::FromTotalMilliseconds(ms_ += 20); }
  std::int64_t TickMs() const override { return ms_; }

 private:
  // Mutable because Now is const but must still move the count on.
  mutable std::int64_t ms_ = DateTime::Encode(2026, 12, 12, 10, 0, 0, 0).TotalMilliseconds();
};

// One offscreen QApplication for the test program, destroyed at its end.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static because QApplication keeps referring to argc and argv for its whole life, which
    // outlasts this call.
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  // Resetting here destroys the application after the last test has run, while Qt can still tear
  // it down in order.
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};

// Registering at namespace scope installs the environment before the tests run; gtest owns the
// pointer from then on.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class MainWindowTest : public ::testing::Test {
 protected:

  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    // Points the program folder at the temporary folder, so files looked up beside the program,
    // such as QuenloREST.ini in the code 7 test, come from there.
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    // Builds the demo ERP under dir/SIS; arvore.empresa is the company folder inside it that the
    // tests pass as the first argument.
    arvore = demo::CriaArvoreErpDemo(dir / "SIS");
  }
  void TearDown() override {
    // The window goes first because it was built holding a reference to *dm.
    janela.reset();
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }

  // The first argument doubles as the company folder option, and an empty list gives an empty
  // folder. The stepping clock is used unless a test passes its own. dm must exist before the
  // window, which takes it by reference.
  void Start(std::vector<std::string> args, const platform::Clock* relogio = nullptr) {
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = args.empty() ? "" : args[0];
    opcoes.relogio = relogio != nullptr ? relogio : &clock;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(opcoes);
    janela = std::make_unique<TfrmDfePrincipal>(*dm, std::move(args));
  }

  // Step names written to the run's time log, in order.
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    const std::string& text = dm->LogTempo().TextoExecucao();
    // Each step is the text after " - " up to the next carriage return. For example "... - Antes
    // Active<<----\r" yields "Antes Active". Markers are tried longest first, so "<<<<----" is not
    // cut as "<<----" with "<<" left behind.
    for (std::size_t at = text.find(" - "); at != std::string::npos; at = text.find(" - ", at + 1)) {
      std::size_t end = text.find('\r', at);
      std::string step = text.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
      for (const char* marker : {"<<<<----", "<<<----", "<<----"})
        if (step.size() > std::strlen(marker) && step.ends_with(marker)) step.resize(step.size() - std::strlen(marker));
      steps.push_back(step);
    }
    return steps;
  }

  TempDir dir;
  demo::ArvoreErp arvore;
  platform::RecordingUi ui;
  SteppingClock clock;
  std::unique_ptr<Tdtm_DFE> dm;
  std::unique_ptr<TfrmDfePrincipal> janela;
};

TEST_F(MainWindowTest, CreationReadsTheArgumentsIntoPanelsAndFields) {
  // Arguments in order: company folder, user, shortcut code, document number, series.
  Start({arvore.empresa, "ANA", "4", "17", "3"});
  EXPECT_EQ(janela->windowTitle().toStdString(), "KP DF-e");
  // Panel 3 joins number and series, and panel 4 shows the clock's date.
  const std::vector<std::string> panels = {arvore.empresa, "ANA", "OP:4", "17 - 3", "12/12/2026", "Tempo", "Ambiente"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(janela->Painel(i), panels[i]) << i;

  const std::vector<std::string> pages = {"Retorno", "XML Resposta", "Log", "Respostas", "Retorno Completo WS"};
  ASSERT_EQ(janela->pgRespostas->count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(janela->pgRespostas->tabText(i).toStdString(), pages[i]);
    EXPECT_EQ(janela->pgRespostas->isTabVisible(i), i < 2) << pages[i];
  }
  EXPECT_TRUE(janela->pgRespostas->isHidden());
  EXPECT_TRUE(janela->MemoDados->isReadOnly());
  EXPECT_TRUE(janela->WBResposta->isReadOnly());

  EXPECT_EQ(dm->sPath_Empresa, arvore.empresa);
  EXPECT_EQ(dm->sCte_No, "17");
  EXPECT_EQ(dm->sCte_Serie, "3");
  // The fifth argument is copied both as the CIOT action and as the GNRE option.
  EXPECT_EQ(janela->sAcaoCIOT, "3");
  EXPECT_EQ(janela->opcaoGNRE, "3");
  EXPECT_EQ(janela->sPathGNRE, arvore.empresa + "\\GNRE");
  EXPECT_EQ(dm->sPath_SISTEMA, dir / "SIS/");
  EXPECT_TRUE(janela->bPrimeira);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"Inicio Create=", "Antes Ler Skin", "Depois Ler Skin"}));
}

// Every case expects the steps logged before activation to be followed by its own steps. The empty
// code logs no dispatch at all, and "abc" fails before Configura runs.
TEST_F(MainWindowTest, FirstActivationDispatchesOnce) {
  const std::vector<std::string> before = {"Inicio Create=", "Antes Ler Skin", "Depois Ler Skin", "Antes Active"};
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> messages;
    bool ended;
    std::vector<std::string> steps;  // after "Antes Active"
    bool resultsShown;
  } cases[] = {
      {"empty code", {"", "ANA", "", "1", "1"}, {"Atalho:\rNão informado"}, false, {"Depois Active"}, false},
      {"code 0", {"", "ANA", "0"}, {"Não Disponivel"}, false,
       {"Antes Executa_Atalho", "Antes Configura", "Depois Configura", "Depois Active"}, false},
      {"code 9", {"", "ANA", "9"}, {"Não Disponivel"}, false,
       {"Antes Executa_Atalho", "Antes Configura", "Depois Configura", "Depois Active"}, false},
      {"code abc", {"", "ANA", "abc"},
       {"Situação Atípica encontrada no Sistema.\r\r\r'abc' não é um valor inteiro válido"}, false,
       {"Antes Executa_Atalho", "Depois Executa_Atalho", "Depois Active"}, false},
      {"GNRE", {"", "ANA", "4", "1", "5"},
       {"Opção inválida!"}, false,
       {"Antes Executa_Atalho", "Antes Configura", "Depois Configura", "Depois Executa_Atalho", "Depois Active"}, true},
      {"negative CT-e number", {"", "ANA", "1", "-42", "1"},
       {"Número do CT-e inválido: \"-42\"\rInforme um número inteiro, sem sinal e sem casas decimais."},
       false, {"Antes Executa_Atalho", "Antes Configura", "Depois Configura", "Depois Executa_Atalho", "Depois Active"},
       false},
      {"fractional MDF-e number", {"", "ANA", "2", "4.2", "1"},
       {"Número do MDF-e inválido: \"4.2\"\rInforme um número inteiro, sem sinal e sem casas decimais."},
       false, {"Antes Executa_Atalho", "Antes Configura", "Depois Configura", "Depois Executa_Atalho", "Depois Active"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh UI per case keeps one case's messages out of the next.
    platform::RecordingUi fresh;
    fresh.SetEcho(false);
    platform::SetCurrentUi(&fresh);
    std::vector<std::string> args = c.args;
    // Only the real company folder can be opened, so it replaces the blank placeholder in each
    // case.
    args[0] = arvore.empresa;
    Start(args);
    janela->FormActivate();
    EXPECT_EQ(fresh.MessageTexts(), c.messages);
    EXPECT_EQ(fresh.Ending(), c.ended);
    std::vector<std::string> steps = before;
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    EXPECT_EQ(Steps(), steps);
    // The window is never shown, so isVisible stays false; isHidden tells whether the results page
    // itself was shown.
    EXPECT_EQ(janela->pgRespostas->isVisible() || !janela->pgRespostas->isHidden(), c.resultsShown);
    EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
    EXPECT_TRUE(janela->Painel(5).starts_with("T:"));

    // A later activation does nothing.
    const std::size_t shown = fresh.Interactions().size();
    janela->FormActivate();
    EXPECT_EQ(fresh.Interactions().size(), shown);
    janela.reset();
    dm.reset();
    // Puts the fixture's UI back before this case's own UI goes out of scope.
    platform::SetCurrentUi(&ui);
  }
  EXPECT_FALSE(std::filesystem::exists(arvore.empresa + "/retCClastrib.json"));
}

TEST_F(MainWindowTest, DocumentNumbersArePaddedBeforeTheOperation) {
  const struct {
    const char* codigo;
    const char* numero;
    const char* cte;
    const char* mdfe;
  } cases[] = {{"1", "42", "000042", ""}, {"1", "0", "000000", ""}, {"1", " 7 ", "000007", ""},
               {"2", "42", "42", "000000042"}, {"1", "1234567", "1234567", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codigo) + " " + c.numero);
    Start({arvore.empresa, "ANA", c.codigo, c.numero, "1"});
    janela->FormActivate();
    EXPECT_EQ(dm->sCte_No, c.cte);
    EXPECT_EQ(dm->sMDFe_No, c.mdfe);
    if (std::string(c.codigo) == "2") {
      EXPECT_EQ(dm->sMDFe_Serie, "1");
    }
    // The demo company runs in the test environment, shown in the last panel.
    EXPECT_EQ(janela->Painel(6), "Homologação");
    janela.reset();
    dm.reset();
  }
}

TEST_F(MainWindowTest, Code7FetchesThePicturesOfTheProductRangeAndListsThem) {
  // A plain HTTP fake server; the ini beside the program sends picture requests to it.
  testing::FakeServerOptions http;
  http.tls = false;
  testing::FakeServer imagens(http);
  WriteFileBytes(dir / "QuenloREST.ini", "[REST]\r\nImagensProdutos=" + imagens.Url("") + "\r\n");
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Encodes a 2×2 image as PNG in memory, so the saved file can be compared byte for byte.
  QImage(2, 2, QImage::Format_RGB32).save(&buffer, "PNG");
  imagens.Script("/api/gtin/" + std::string(demo::kProdutosDemo[0].gtin), testing::ScriptedReply::With(200, png.toStdString()));

  // Argument 4 and 5: the first and last product code; 13 is outside.
  Start({arvore.empresa, "ANA", "7", "12", "12"});
  janela->FormActivate();

  // Exactly one request, because product 12 is the only one in the range.
  ASSERT_EQ(imagens.ReceivedCount(), 1u);
  EXPECT_EQ(imagens.Last().path, "/api/gtin/" + std::string(demo::kProdutosDemo[0].gtin));
  EXPECT_EQ(ReadFileBytes(arvore.empresa + "/P12.png"), png.toStdString());
  // The temporary download name must be gone once the picture is saved under its final name.
  EXPECT_FALSE(std::filesystem::exists(arvore.empresa + "/PTemp12.png"));
  std::string memo = janela->MemoDados->toPlainText().toStdString();
  const std::size_t tempo = memo.rfind("Tempo total gasto: ");
  ASSERT_NE(tempo, std::string::npos) << memo;
  // Cuts the memo just after the label, since the elapsed time that follows varies from run to
  // run.
  memo.resize(tempo + 19);
  EXPECT_EQ(memo,
            "Consulta realizada nos produtos de código 12 a 12\n\nProdutos com fotos adicionadas:\n\n"
            "   12 - " + std::string(demo::kProdutosDemo[0].descricao) + "\nTotal Produtos Econtrados: 1\n\n\nProdutos não encontrados fotos:\n\n"
            "Total Produtos não Econtrados: 0\n\n"
            "Tempo total gasto: ");
  EXPECT_EQ(janela->pgRespostas->currentIndex(), 0);
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});

  platform::db::Table item(dm->AdsConnection1);
  item.SetTableName("ITEM");
  item.Open();
  // Codes are stored right-aligned to five characters. Product 12 is marked S because it got a
  // picture, and product 13 outside the range is left as N.
  for (const auto& [codigo, marca] : {std::pair{"   12", "S"}, std::pair{"   13", "N"}}) {
    ASSERT_TRUE(item.Locate("CODITEM", {platform::db::FieldValue::FromText(codigo)})) << codigo;
    EXPECT_EQ(item.FieldByName("IMPIMG_WEB").AsString(), marca) << codigo;
  }
}

TEST_F(MainWindowTest, GnreFoldersArePreparedForCode4) {
  Start({arvore.empresa, "ANA", "4", "1", "5"});
  janela->FormActivate();
  // Code 4 with series 5 must leave the monthly GNRE folders in place.
  EXPECT_TRUE(testing::PastaGnreMensalPreparada(arvore.empresa));
}

TEST_F(MainWindowTest, CompanyThatCannotBeOpenedEndsTheRunWithoutDispatch) {
  const struct {
    const char* name;
    std::string pasta;
    std::string firstMessage;
  } cases[] = {
      {"missing folder", dir / "SIS/FIRMA77", "Situação Atípica encontrada no Sistema.\r\r\r"},
      {"no company argument", "", "Não foi informado o Path:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RecordingUi fresh;
    fresh.SetEcho(false);
    platform::SetCurrentUi(&fresh);
    Start({c.pasta, "ANA", "9"});
    // Clearing drops anything recorded while the window was built, so the first message is the one
    // from activation.
    fresh.Clear();
    janela->FormActivate();
    ASSERT_FALSE(fresh.MessageTexts().empty());
    EXPECT_TRUE(fresh.MessageTexts()[0].starts_with(c.firstMessage)) << fresh.MessageTexts()[0];
    EXPECT_TRUE(fresh.Ending());
    // No dispatch step may appear once the company cannot be opened.
    for (const std::string& step : Steps()) EXPECT_NE(step, "Antes Executa_Atalho");
    janela.reset();
    dm.reset();
    platform::SetCurrentUi(&ui);
  }
}

TEST_F(MainWindowTest, LoadXmlSavesAndShowsTheReply) {
  // A fixed clock makes the timestamp prefix of the saved file name predictable.
  platform::ManualClock fixed(DateTime::Encode(2026, 5, 4, 3, 2, 1));
  Start({arvore.empresa, "ANA", "4", "1", "3"}, &fixed);
  const std::string pasta = arvore.empresa + "\\GNRE\\LOG";
  platform::ForceDirectories(arvore.empresa + "/GNRE/LOG");
  // The folder uses backslashes and the name contains "/..", yet the file must still land directly
  // in GNRE/LOG.
  janela->LoadXML(pasta, "9/../x", "retorno", "<?xml version=\"1.0\"?><ret><a>1</a></ret>", janela->WBResposta);

  // The slashes are dropped from the name, so "9/../x" becomes "9..x" and cannot climb out of the
  // folder.
  const std::string file = arvore.empresa + "/GNRE/LOG/20260504030201_9..x-retorno.xml";
  // The saved file gains a UTF-8 encoding declaration, while the viewer shows the XML indented by
  // two spaces.
  EXPECT_EQ(ReadFileBytes(file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ret><a>1</a></ret>");
  EXPECT_EQ(janela->WBResposta->toPlainText().toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ret>\n  <a>1</a>\n</ret>\n");
  EXPECT_FALSE(janela->pgRespostas->isHidden());
}

TEST_F(MainWindowTest, EscapeAnywhereInTheWindowClosesItAndEndsTheRun) {
  Start({arvore.empresa, "ANA", "4", "1", "5"});
  janela->FormActivate();
  janela->show();
  // Opening the auxiliary query first lets the test check that closing the window closes it again.
  dm->adsq_Auxiliar.SetSql("select * from DADOSSIS");
  dm->adsq_Auxiliar.Open();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes to a child widget, so the window must catch Escape from anywhere inside it.
  QApplication::sendEvent(janela->MemoDados, &escape);
  EXPECT_TRUE(janela->vSair_usuario_pressionou_esc);
  EXPECT_FALSE(janela->isVisible());
  EXPECT_TRUE(ui.Ending());
  EXPECT_FALSE(dm->adsq_Auxiliar.Active());
}

}  // namespace
}  // namespace quenlo
