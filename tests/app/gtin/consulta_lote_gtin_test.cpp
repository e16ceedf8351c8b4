// The batch GTIN window (operation 6), offscreen, against the fake GTIN
// service and real SGTIN/ITEM tables.
#include "app/gtin/consulta_gtin_lote.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/te_bit_btn2.h"
#include "platform/ui/qt_ui.h"
#include "tests/app/gtin/gtin_ambiente.h"
#include "tests/support/scoped_env.h"

namespace quenlo::testing {
namespace {

// The pause between consults: records its lengths and runs a hook, which is
// where a test acts "during" the batch.
class PausaDeTeste final : public platform::Sleeper {
 public:
  void SleepMs(std::int64_t ms) override {
    // Called synchronously from inside the batch loop, so the hook sees the window and wait text
    // as they are between consults.
    pausas.push_back(ms);
    if (aoPausar) aoPausar();
  }
  std::vector<std::int64_t> pausas;
  std::function<void()> aoPausar;
};

// With every listed type, four products qualify: 13, 15, 17 and 22. Product 12 is already in
// SGTIN, 14 has "SEM GTIN", 16 has no barcode and 18 has type X.
const std::vector<ProdutoItem> kProdutos = {
    {"   12", "LEITE CONDENSADO", "7891000100103", "1"},   // already in SGTIN
    {"   13", "CAFE TORRADO", "7896005800010", "1"},
    {"   14", "CAIXA", "SEM GTIN", "5"},
    {"   15", "FILME STRETCH", "7890000000015", "L"},
    {"   16", "SEM CODIGO", "", "A"},
    {"   17", "CAIXA CAFE", "17896005800017", "A"},
    {"   18", "OUTRO TIPO", "7890000000018", "X"},
    {"   22", "FARINHA", "7890000000022", "L"},
};

class ConsultaLoteGtinTest : public GtinAmbiente {
 protected:
  void SetUp() override {
    // The base SetUp writes an empty ITEM table; this replaces it before the data module first
    // connects.
    GtinAmbiente::SetUp();
    Item(kProdutos);
  }

  std::unique_ptr<TfrmConsultaLoteGTIN> Janela() {
    ConsultaLoteGtinOpcoes opcoes;
    opcoes.pausa = &pausa;
    // A fixed draw of 1234 ms makes the recorded pause list predictable.
    opcoes.sorteiaPausaMs = [] { return 1234; };
    auto frm = std::make_unique<TfrmConsultaLoteGTIN>(*gtin, DataModule(), nullptr, opcoes);
    // Shown so the later isVisible checks tell whether the batch hid the window.
    frm->show();
    return frm;
  }

  // Runs the batch with the type of the given choice.
  std::unique_ptr<TfrmConsultaLoteGTIN> ConsultaTipo(int escolha) {
    auto frm = Janela();
    // The index into the combo: 0 is all types, 1 is type "1", 5 is "B" and 6 is "L".
    frm->cbbOpcoes->setCurrentIndex(escolha);
    frm->btnConsultar->click();
    return frm;
  }

  std::vector<std::string> GtinsGravados() const {
    std::vector<std::string> gtins;
    for (const LinhaSgtin& l : LinhasSgtin()) gtins.push_back(l.GTIN);
    return gtins;
  }

  PausaDeTeste pausa;
};

TEST_F(ConsultaLoteGtinTest, WindowOffersTheSevenProductTypes) {
  auto frm = Janela();
  EXPECT_EQ(frm->windowTitle().toStdString(), "Consulta em Lote GTIN");
  EXPECT_EQ(frm->size(), QSize(450, 400));
  EXPECT_EQ(frm->lbl1->text().toStdString(), "Tipo de produto:");
  EXPECT_EQ(frm->btnConsultar->Caption(), "&Consultar");
  EXPECT_EQ(frm->btnConsultar->Hint(), "Visualiza o relatório.");
  EXPECT_EQ(frm->btnFechar->KindPersonalizado(), eFechar);
  const std::vector<std::pair<std::string, std::string>> esperadas = {
      {"Todos os Tipos de Produto (1, 5, A, T, B, L)", ""},
      {"1 - Mercadoria para Revenda", "1"},
      {"5 - Insumos/Matéria Prima", "5"},
      {"A - Produto Acabado", "A"},
      {"T - Produto Intermediário", "T"},
      {"B - SubProduto", "B"},
      {"L - Embalagem", "L"}};
  ASSERT_EQ(frm->cbbOpcoes->count(), static_cast<int>(esperadas.size()));
  for (int i = 0; i < frm->cbbOpcoes->count(); ++i) {
    EXPECT_EQ(frm->cbbOpcoes->itemText(i).toStdString(), esperadas[i].first);
    EXPECT_EQ(frm->cbbOpcoes->itemData(i).toString().toStdString(), esperadas[i].second);
  }
  EXPECT_EQ(frm->cbbOpcoes->currentIndex(), 0);
  // Showing it again does not add the choices twice.
  frm->hide();
  frm->show();
  EXPECT_EQ(frm->cbbOpcoes->count(), static_cast<int>(esperadas.size()));
}

struct CasoTipo {
  const char* nome;
  int escolha;
  std::vector<std::string> consultados;
};

class TipoTest : public ConsultaLoteGtinTest, public ::testing::WithParamInterface<CasoTipo> {};

// Empty barcodes, "SEM GTIN", types outside the list and barcodes already
// in SGTIN are never consulted.
TEST_P(TipoTest, ConsultsOnlyTheChosenTypeNotYetStored) {
  const CasoTipo& caso = GetParam();
  auto frm = ConsultaTipo(caso.escolha);
  // The batch has no order of its own: compared as sets.
  std::vector<std::string> consultados = GtinsConsultados();
  std::sort(consultados.begin(), consultados.end());
  // Expected lists are given already sorted.
  EXPECT_EQ(consultados, caso.consultados);
  std::vector<std::string> gravados = GtinsGravados();
  ASSERT_FALSE(gravados.empty());
  // The seeded row stays first; the new rows follow it.
  EXPECT_EQ(gravados.front(), "7891000100103");
  gravados.erase(gravados.begin());
  std::sort(gravados.begin(), gravados.end());
  EXPECT_EQ(gravados, caso.consultados);
  // One pause per consulted product, each the fixed 1234 ms.
  EXPECT_EQ(pausa.pausas, std::vector<std::int64_t>(caso.consultados.size(), 1234));
  // After the batch the window is hidden, the wait window is gone and the auxiliary query is
  // closed.
  EXPECT_FALSE(frm->isVisible());
  EXPECT_FALSE(ui.WaitShown());
  EXPECT_FALSE(DataModule().adsq_Auxiliar.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TipoTest,
    ::testing::Values(CasoTipo{"AllListedTypes", 0, {"17896005800017", "7890000000015", "7890000000022", "7896005800010"}},
                      CasoTipo{"Resale", 1, {"7896005800010"}},
                      CasoTipo{"Packaging", 6, {"7890000000015", "7890000000022"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ConsultaLoteGtinTest, WaitWindowCountsTheProducts) {
  std::vector<std::string> mensagens;
  // The wait text is read at each pause, so it is already updated for the product about to be
  // consulted: type L has two products, giving 1/2 and then 2/2.
  pausa.aoPausar = [&] { mensagens.push_back(ui.WaitText()); };
  ConsultaTipo(6);
  EXPECT_EQ(mensagens, (std::vector<std::string>{"Aguarde - Consultando Produto: 1/2",
                                                  "Aguarde - Consultando Produto: 2/2"}));
}

TEST_F(ConsultaLoteGtinTest, NothingToConsultIsTold) {
  // No product has type "B", so the batch sends nothing and ends with an information message.
  auto frm = ConsultaTipo(5);  // no product of type "B"
  EXPECT_TRUE(GtinsConsultados().empty());
  ASSERT_FALSE(ui.Interactions().empty());
  EXPECT_EQ(ui.Interactions().back().text, "Nenhum GTIN a ser consultado !");
  EXPECT_EQ(ui.Interactions().back().kind, platform::MessageKind::Information);
  EXPECT_FALSE(frm->isVisible());
}

// A row whose GTIN is NULL must not hide every product from the batch.
TEST_F(ConsultaLoteGtinTest, NullGtinInTheTableDoesNotEmptyTheBatch) {
  // The second row's GTIN is written as NULL. Choice 1 must still consult product 13 rather than
  // lose every product.
  Sgtin({{"7891000100103", "LEITE ANTIGO", "", "", "949", "13", ""}, {nullptr, "SEM CHAVE", "", "", "", "", ""}});
  ConsultaTipo(1);
  EXPECT_EQ(GtinsConsultados(), std::vector<std::string>{"7896005800010"});
}

TEST_F(ConsultaLoteGtinTest, TransportFailureEndsTheBatchSilentlyKeepingWhatWasStored) {
  // Dropping the connection for product 15 ends the batch there.
  derrubados.insert("7890000000015");
  auto frm = ConsultaTipo(0);
  // The batch stops at the failing product; those consulted before it stay.
  std::vector<std::string> consultados = GtinsConsultados();
  // The batch order is not fixed, so the test checks only that the failing GTIN was the last one
  // sent.
  ASSERT_GE(consultados.size(), 2u) << "the failing product should not come first";
  EXPECT_EQ(consultados.back(), "7890000000015");
  consultados.pop_back();
  // Stored rows are the seeded one followed by those consulted before the failure, in consult
  // order.
  consultados.insert(consultados.begin(), "7891000100103");
  EXPECT_EQ(GtinsGravados(), consultados);
  // No Message interaction may appear, so the failure is silent.
  for (const auto& interacao : ui.Interactions()) EXPECT_NE(interacao.what, platform::Interaction::Message);
  EXPECT_FALSE(frm->isVisible());
  EXPECT_FALSE(ui.WaitShown());
  EXPECT_FALSE(DataModule().adsq_Auxiliar.Active());
  EXPECT_FALSE(DataModule().adst_GTIN.Active());
}

TEST_F(ConsultaLoteGtinTest, EscapeStopsBeforeTheNextProduct) {
  std::unique_ptr<TfrmConsultaLoteGTIN> frm;
  // Escape is sent to the combo during the first pause, before the second product is consulted.
  pausa.aoPausar = [&] {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(frm->cbbOpcoes, &esc);
  };
  // frm is assigned before the click, so the hook captured by reference sees the window.
  frm = Janela();
  frm->btnConsultar->click();
  EXPECT_TRUE(frm->vSair_usuario_pressionou_esc);
  EXPECT_EQ(GtinsConsultados(), std::vector<std::string>{"7896005800010"});
  EXPECT_FALSE(frm->isVisible());
}

TEST_F(ConsultaLoteGtinTest, DismissingTheWaitWindowStopsTheBatch) {
  // Closing the wait window during the first pause must stop the batch the same way Escape does.
  pausa.aoPausar = [&] { ui.CloseWait(); };
  ConsultaTipo(0);
  EXPECT_EQ(GtinsConsultados(), std::vector<std::string>{"7896005800010"});
}

TEST_F(ConsultaLoteGtinTest, RandomPauseStaysBelowThreeSeconds) {
  ConsultaLoteGtinOpcoes opcoes;
  // No sorteiaPausaMs is set, so the window's own random draw is used.
  opcoes.pausa = &pausa;
  TfrmConsultaLoteGTIN frm(*gtin, DataModule(), nullptr, opcoes);
  frm.show();
  frm.btnConsultar->click();
  // Four pauses for the four products that qualify under the default choice.
  ASSERT_EQ(pausa.pausas.size(), 4u);
  for (std::int64_t ms : pausa.pausas) {
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, kPausaMaximaLoteGtinMs);
  }
}

// Operation 6 for a person: the window is modal over the main window, and
// closing it closes the main window too.
TEST_F(ConsultaLoteGtinTest, ClosingTheWindowClosesTheMainWindow) {
  platform::QtUi pessoa;
  // A real Qt UI, so the window runs modally and the timer below must close it.
  platform::SetCurrentUi(&pessoa);
  QMainWindow principal;
  principal.show();
  bool modal = false;
  // The zero-delay timer fires once the modal loop processes events. It finds the visible batch
  // window, records whether it is modal and clicks its close button.
  QTimer::singleShot(0, [&modal] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* frm = dynamic_cast<TfrmConsultaLoteGTIN*>(w); frm != nullptr && frm->isVisible()) {
        modal = frm->isModal();
        frm->btnFechar->click();
      }
  });
  ConsultaGTINLote(*gtin, DataModule(), principal);
  // The recording UI is restored before the assertions, while the QtUi local still exists.
  platform::SetCurrentUi(&ui);
  EXPECT_TRUE(modal);
  // Closing the main window is queued, so it is still visible until processEvents delivers the
  // close.
  EXPECT_TRUE(principal.isVisible());  // the close is queued
  QApplication::processEvents();
  EXPECT_FALSE(principal.isVisible());
  EXPECT_TRUE(GtinsConsultados().empty());
}

struct CasoGravado {
  const char* nome;
  // nullptr leaves the variable unset for the test's scope; any other value, even an empty one, is
  // set.
  const char* escolha;  // QUENLO_UI_CHOICE; null: unset
  // The choice text the run records as its answer; nullptr means no choice matched, so the
  // recorded answer is empty.
  const char* respondida;  // the choice's text; null: no such choice
  std::vector<std::string> consultados;
};

class ExecucaoGravadaTest : public ConsultaLoteGtinTest, public ::testing::WithParamInterface<CasoGravado> {};

// Operation 6 with nobody at the screen: the window takes its choice from
// QUENLO_UI_CHOICE (its default when unset), runs the batch against the
// service, stores the rows and closes, and the main window closes after it.
TEST_P(ExecucaoGravadaTest, WindowRunsTheChosenBatchAndTheRunEnds) {
  // A run with nobody at the screen: the recording UI logs the window as a Window interaction
  // whose answer is the choice taken.
  const CasoGravado& caso = GetParam();
  const ScopedEnv escolha("QUENLO_UI_CHOICE", caso.escolha);
  QMainWindow principal;
  principal.show();
  ConsultaLoteGtinOpcoes opcoes;
  opcoes.pausa = &pausa;
  // A zero pause keeps the batch quick; the pauses are not checked here.
  opcoes.sorteiaPausaMs = [] { return 0; };
  ConsultaGTINLote(*gtin, DataModule(), principal, opcoes);

  const auto janela = std::find_if(ui.Interactions().begin(), ui.Interactions().end(),
                                   [](const auto& i) { return i.what == platform::Interaction::Window; });
  ASSERT_NE(janela, ui.Interactions().end());
  EXPECT_EQ(janela->text, "Consulta em Lote GTIN");
  EXPECT_EQ(janela->answer, caso.respondida ? caso.respondida : "");

  std::vector<std::string> consultados = GtinsConsultados();
  std::sort(consultados.begin(), consultados.end());
  EXPECT_EQ(consultados, caso.consultados);
  std::vector<std::string> gravados = GtinsGravados();
  // The seeded row is removed wherever it sits, leaving only the rows this run stored.
  gravados.erase(std::remove(gravados.begin(), gravados.end(), "7891000100103"), gravados.end());
  std::sort(gravados.begin(), gravados.end());
  EXPECT_EQ(gravados, caso.consultados);
  // The rows hold the service's answer.
  for (const LinhaSgtin& linha : LinhasSgtin()) {
    if (linha.GTIN == "7890000000015") {
      EXPECT_EQ(linha.DESCRICAO, "FILME STRETCH");
    }
  }
  EXPECT_FALSE(ui.WaitShown());

  // The main window's close is queued, so events are processed before checking it and before
  // checking that the batch window was freed.
  QApplication::processEvents();
  EXPECT_FALSE(principal.isVisible());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_EQ(dynamic_cast<TfrmConsultaLoteGTIN*>(w), nullptr) << "the batch window was not freed";
}

// Sorted as strings, so "178..." comes before "789...", matching the sorted consult lists.
const std::vector<std::string> kTodosOsTipos = {"17896005800017", "7890000000015", "7890000000022",
                                                "7896005800010"};
const std::vector<std::string> kEmbalagens = {"7890000000015", "7890000000022"};

INSTANTIATE_TEST_SUITE_P(
    Casos, ExecucaoGravadaTest,
    ::testing::Values(
        CasoGravado{"UnsetTakesTheDefault", nullptr, "Todos os Tipos de Produto (1, 5, A, T, B, L)", kTodosOsTipos},
        CasoGravado{"EmptyTakesTheDefault", "", "Todos os Tipos de Produto (1, 5, A, T, B, L)", kTodosOsTipos},
        CasoGravado{"All", "all", "Todos os Tipos de Produto (1, 5, A, T, B, L)", kTodosOsTipos},
        CasoGravado{"TypeCode", "L", "L - Embalagem", kEmbalagens},
        CasoGravado{"TypeCodeInLowerCase", " l ", "L - Embalagem", kEmbalagens},
        CasoGravado{"ShownText", "1 - Mercadoria para Revenda", "1 - Mercadoria para Revenda", {"7896005800010"}},
        CasoGravado{"NotOfferedConsultsNothing", "Z", nullptr, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quenlo::testing
