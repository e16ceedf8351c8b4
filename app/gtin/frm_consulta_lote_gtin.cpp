/*
 * A batch window that consults GTINs for products. It lists product types, and its Consultar
 * button runs ConsultaLote. ConsultaLote uses SqlProdutosSemConsultaGtin to select the ITEM rows
 * still missing from SGTIN, consults each barcode through FiscGTIN1_, stores each reply with
 * GravaGTIN and waits a pause before the next row. Escape on the dialog or any child, or
 * dismissing the wait window, stops the loop before the next product. btnConsultarClick then
 * closes the window however the batch ended. As a platform::ModalWindow the same form is either
 * run by exec for a person or driven by AnswerModal, which shows it, selects a choice and clicks
 * Consultar.
 */
#include "app/gtin/frm_consulta_lote_gtin.h"

#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QVariant>
#include <array>
#include <random>

#include "app/aguardar.h"
#include "app/dtm_dfe.h"
#include "app/gtin/grava_gtin.h"
#include "app/te_bit_btn2.h"
#include "platform/ui/ui.h"
#include "services/gtin/fisc_gtin.h"

namespace quenlo {
namespace {

// descricao is the combo text and valor the tp_produto code; an empty valor stands for every
// listed type.
struct TipoProduto {
  const char* descricao;
  const char* valor;
};

// The order is the combo's order, so kEscolhaInicial and the choice index given to AnswerModal
// both index this array.
constexpr std::array<TipoProduto, 7> kTiposProduto{{
    {"Todos os Tipos de Produto (1, 5, A, T, B, L)", ""},
    {"1 - Mercadoria para Revenda", "1"},
    {"5 - Insumos/Matéria Prima", "5"},
    {"A - Produto Acabado", "A"},
    {"T - Produto Intermediário", "T"},
    {"B - SubProduto", "B"},
    {"L - Embalagem", "L"},
}};

// FormShow selects it; a recorded run without a choice keeps it.
constexpr int kEscolhaInicial = 0;
// How a recorded run names the choice whose value is empty.
constexpr char kNomeTodosOsTipos[] = "all";

// True only for a non-empty code of the list, so "" and any unknown text fall back to the IN list
// of all types; "A" gives true, "X" gives false.
bool TipoDaLista(const std::string& tipo) {
  for (const TipoProduto& t : kTiposProduto)
    if (*t.valor != '\0' && tipo == t.valor) return true;
  return false;
}

// The generator is seeded once per process and yields 0 to kPausaMaximaLoteGtinMs - 1
// milliseconds, that is 0 to 2999.
int SorteiaPausa() {
  static std::mt19937 gerador{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, kPausaMaximaLoteGtinMs - 1)(gerador);
}

// Closes the wait window however the loop ends.
struct FechaAguardarAoSair {
  // It runs when ConsultaLote's loop scope ends, including when a consult or a store throws, so
  // the wait window never outlives the batch.
  ~FechaAguardarAoSair() { TfrmeAguarde::FecharAguardar(); }
};

}  // namespace

// The type never enters the SQL text; it is bound as :TIPO in ConsultaLote under the same
// TipoDaLista test, so statement and binding agree.
std::string SqlProdutosSemConsultaGtin(const std::string& tipo) {
  // The gtin column may hold NULLs: NOT IN over a list with a NULL holds for
  // no row, which would silently consult nothing.
  return std::string("SELECT i.coditem, i.descricao, i.cod_barra, i.tp_produto FROM ITEM i"
                     " WHERE i.cod_barra <> '' AND ") +
         (TipoDaLista(tipo) ? "i.tp_produto = :TIPO" : "i.tp_produto IN ('1', '5', 'A', 'T', 'B', 'L')") +
         " AND i.cod_barra <> 'SEM GTIN'"
         " AND i.cod_barra NOT IN (SELECT g.gtin FROM SGTIN g WHERE g.gtin IS NOT NULL)";
}

// The flags give a fixed-size dialog whose title bar offers only the system menu and the close
// button.
TfrmConsultaLoteGTIN::TfrmConsultaLoteGTIN(TFiscGTIN& FiscGTIN1, Tdtm_DFE& dtm, QWidget* owner,
                                           ConsultaLoteGtinOpcoes opcoes)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FiscGTIN1_(FiscGTIN1),
      dtm_(dtm),
      opcoes_(std::move(opcoes)) {
  setObjectName("frmConsultaLoteGTIN");
  setWindowTitle(QString::fromUtf8("Consulta em Lote GTIN"));
  setFixedSize(450, 400);
  QFont fonte("Tahoma");
  fonte.setPixelSize(13);
  setFont(fonte);

  tabCentral = new QTabWidget(this);
  tabCentral->setObjectName("tabCentral");
  tabCentral->setGeometry(0, 0, 450, 330);
  auto* paginaCentral = new QWidget;
  tabCentral->addTab(paginaCentral, QString());
  lbl1 = new QLabel(QString::fromUtf8("Tipo de produto:"), paginaCentral);
  lbl1->setObjectName("lbl1");
  lbl1->move(50, 142);
  cbbOpcoes = new QComboBox(paginaCentral);
  cbbOpcoes->setObjectName("cbbOpcoes");
  cbbOpcoes->setGeometry(50, 165, 350, cbbOpcoes->sizeHint().height());

  tabRodape = new QTabWidget(this);
  tabRodape->setObjectName("tabRodape");
  tabRodape->setGeometry(0, 330, 450, 70);
  auto* paginaRodape = new QWidget;
  tabRodape->addTab(paginaRodape, QString());
  btnConsultar = new TeBitBtn2(paginaRodape);
  btnConsultar->setObjectName("btnConsultar");
  btnConsultar->SetKindPersonalizado(eCustom);
  btnConsultar->SetCaption("&Consultar");
  btnConsultar->SetHint("Visualiza o relatório.");
  btnConsultar->setGeometry(103, 12, 110, 46);
  btnFechar = new TeBitBtn2(paginaRodape);
  btnFechar->setObjectName("btnFechar");
  btnFechar->SetKindPersonalizado(eFechar);
  btnFechar->setGeometry(238, 12, 110, 46);

  // Connected with this as context, so the lambdas are disconnected when the dialog is destroyed.
  connect(btnConsultar, &QPushButton::clicked, this, [this] { btnConsultarClick(); });
  connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
  // Keys reach the window before its controls.
  for (QWidget* filho : findChildren<QWidget*>()) filho->installEventFilter(this);
}

TfrmConsultaLoteGTIN::~TfrmConsultaLoteGTIN() = default;

// Spontaneous shows come from the window system, such as a restore; only program-driven shows
// re-centre the window and refill the combo.
void TfrmConsultaLoteGTIN::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (!evento->spontaneous()) {
    CentralizaNaJanelaDona();
    FormShow();
  }
}

// Putting the dialog's centre on the owner's frame centre; without an owner the position is left
// as it is.
void TfrmConsultaLoteGTIN::CentralizaNaJanelaDona() {
  if (QWidget* dona = parentWidget()) {
    const QRect area = dona->frameGeometry();
    move(area.center() - rect().center());
  }
}

void TfrmConsultaLoteGTIN::FormShow() {
  try {
    // Blocking signals keeps clear() and addItem() from firing selection changes, and disabling
    // updates avoids a repaint per item.
    const QSignalBlocker bloqueio(cbbOpcoes);
    cbbOpcoes->setUpdatesEnabled(false);
    cbbOpcoes->clear();
    for (const TipoProduto& t : kTiposProduto)
      cbbOpcoes->addItem(QString::fromUtf8(t.descricao), QString::fromUtf8(t.valor));
    cbbOpcoes->setUpdatesEnabled(true);
    cbbOpcoes->setCurrentIndex(kEscolhaInicial);
  } catch (const std::exception&) {
    // Re-enabled here too, because a throw may come between disabling and enabling.
    cbbOpcoes->setUpdatesEnabled(true);
    platform::CurrentUi().Message(
        "Erro em carregar o combobox de opções para o relatório. \rFavor, entre em contato com o suporte",
        platform::MessageKind::Information);
  }
}

std::string TfrmConsultaLoteGTIN::TipoEscolhido() const {
  // The item data is the type's valor, so the first choice yields "".
  return cbbOpcoes->currentData().toString().toStdString();
}

std::string TfrmConsultaLoteGTIN::ModalTitle() const { return windowTitle().toStdString(); }

std::vector<platform::ModalChoice> TfrmConsultaLoteGTIN::ModalChoices() const {
  std::vector<platform::ModalChoice> escolhas;
  for (const TipoProduto& t : kTiposProduto)
    escolhas.push_back({*t.valor == '\0' ? kNomeTodosOsTipos : t.valor, t.descricao});
  return escolhas;
}

int TfrmConsultaLoteGTIN::ModalDefaultChoice() const { return kEscolhaInicial; }

bool TfrmConsultaLoteGTIN::ExecModal() { return QDialog::exec() == QDialog::Accepted; }

bool TfrmConsultaLoteGTIN::AnswerModal(int choice) {
  // What a person does: the window opens (filling its choices), the type is
  // picked and "Consultar" clicked; the batch closes the window.
  show();
  // An out-of-range choice keeps the selection FormShow made, index 0.
  if (choice >= 0 && choice < cbbOpcoes->count()) cbbOpcoes->setCurrentIndex(choice);
  btnConsultar->click();
  if (isVisible()) close();
  return result() == QDialog::Accepted;
}

void TfrmConsultaLoteGTIN::FormKeyDown(int tecla) {
  if (tecla != Qt::Key_Escape) return;
  // ConsultaLote's loop reads this flag before each product.
  vSair_usuario_pressionou_esc = true;
  close();
}

void TfrmConsultaLoteGTIN::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Escape) {
    FormKeyDown(evento->key());
    return;
  }
  QDialog::keyPressEvent(evento);
}

bool TfrmConsultaLoteGTIN::eventFilter(QObject* objeto, QEvent* evento) {
  // The filter is installed on every child in the constructor, so Escape in the combo or a button
  // reaches FormKeyDown; returning true consumes the key.
  if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
    FormKeyDown(Qt::Key_Escape);
    return true;
  }
  return QDialog::eventFilter(objeto, evento);
}

void TfrmConsultaLoteGTIN::btnFecharClick() { close(); }

void TfrmConsultaLoteGTIN::btnConsultarClick() {
  try {
    ConsultaLote();
  } catch (const std::exception&) {
    // A failure ends the batch; what was stored so far stays.
    dtm_.adsq_Auxiliar.Close();
  }
  // This runs after an empty list, a finished or stopped batch, or a caught failure alike.
  close();
}

void TfrmConsultaLoteGTIN::ConsultaLote() {
  platform::db::Query& consulta = dtm_.adsq_Auxiliar;
  // The shared auxiliary query is closed before its SQL is replaced.
  consulta.Close();
  const std::string tipo = TipoEscolhido();
  consulta.SetSql(SqlProdutosSemConsultaGtin(tipo));
  // The parameter is bound only when the SQL has :TIPO, by the same test
  // SqlProdutosSemConsultaGtin uses.
  if (TipoDaLista(tipo)) consulta.ParamByName("TIPO").SetAsString(tipo);
  consulta.Open();
  if (consulta.IsEmpty()) {
    consulta.Close();
    platform::CurrentUi().Message("Nenhum GTIN a ser consultado !", platform::MessageKind::Information);
    return;
  }

  // An injected sleeper replaces the process one, for example to skip real waits.
  platform::Sleeper& pausa = opcoes_.pausa != nullptr ? *opcoes_.pausa : platform::DefaultSleeper();
  // Counted once before the loop for the "i/total" caption; with 3 rows the captions read 1/3, 2/3
  // and 3/3.
  const int total = consulta.RecordCount();
  // The flag is reset so an Escape from an earlier batch does not stop this one.
  vSair_usuario_pressionou_esc = false;
  consulta.First();
  {
    FechaAguardarAoSair fechaAguardar;
    int i = 0;
    while (!consulta.Eof() && !vSair_usuario_pressionou_esc) {
      // Dismissing the wait window with Escape (offered as a cancel) is the
      // person asking to stop: nothing more is consulted.
      if (i > 0 && !TfrmeAguarde::Aberto()) break;
      sEAN = consulta.FieldByName("cod_barra").AsString();
      ++i;
      TfrmeAguarde::ShowAguardar("Aguarde - Consultando Produto: " + std::to_string(i) + "/" +
                                 std::to_string(total));
      TfrmeAguarde::SetPermiteCancelar(true);
      // Checked again right after showing, so a cancel taken while the caption changed stops
      // before the consult is sent.
      if (!TfrmeAguarde::Aberto()) break;
      // False: a failure the log event marked handled; the reply fields are
      // stale, so the batch ends as on any failure.
      if (!FiscGTIN1_.Consultar(sEAN)) break;
      // Keyed by the barcode as read; GravaGTIN cuts it to the column width.
      GravaGTIN(dtm_.adst_GTIN, FiscGTIN1_.WebServices().Consulta(), sEAN, dtm_.Relogio().Now());
      // A supplied sorteiaPausaMs replaces the random pause.
      pausa.SleepMs(opcoes_.sorteiaPausaMs ? opcoes_.sorteiaPausaMs() : SorteiaPausa());
      consulta.Next();
    }
  }
  // Reached after a normal end or any break.
  consulta.Close();
}

}  // namespace quenlo
