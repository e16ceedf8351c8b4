#pragma once
// The batch GTIN window of operation 6: the person picks a product type and
// "Consultar" consults, one by one, every ITEM product of that type whose
// barcode is not in SGTIN yet (nor empty, nor "SEM GTIN"), storing each
// answer in SGTIN. Escape stops the batch before the next product and closes
// the window; the window closes when the batch ends, however it ends.
//
// The window runs through the Ui (platform::Ui::RunModal): shown to a person,
// or, in a recorded run, shown and clicked through at once with the product
// type QUENLO_UI_CHOICE names (a type code, or "all"; unset: the first
// choice, all types).
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/ui/ui.h"

class QComboBox;
class QLabel;
class QTabWidget;

namespace quenlo {

class TFiscGTIN;
class Tdtm_DFE;
class TeBitBtn2;

struct ConsultaLoteGtinOpcoes {
  // Waits the pause after each consult; null: the process sleeper.
  platform::Sleeper* pausa = nullptr;
  // The pause's length in ms, 0 to kPausaMaximaLoteGtinMs; empty: random.
  std::function<int()> sorteiaPausaMs;
};

// The pause after each consult is random below this many milliseconds, so
// the service does not see a steady beat of requests.
inline constexpr int kPausaMaximaLoteGtinMs = 3000;

class TfrmConsultaLoteGTIN : public QDialog, public platform::ModalWindow {
 public:
  TfrmConsultaLoteGTIN(TFiscGTIN& FiscGTIN1, Tdtm_DFE& dtm, QWidget* owner = nullptr,
                       ConsultaLoteGtinOpcoes opcoes = {});
  ~TfrmConsultaLoteGTIN() override;

  QTabWidget* tabCentral = nullptr;
  QLabel* lbl1 = nullptr;
  QComboBox* cbbOpcoes = nullptr;
  QTabWidget* tabRodape = nullptr;
  TeBitBtn2* btnConsultar = nullptr;
  TeBitBtn2* btnFechar = nullptr;

  std::string sEAN;  // the GTIN being consulted
  bool vSair_usuario_pressionou_esc = false;

  // Fills the product-type choices and selects the first.
  void FormShow();
  // Escape: sets the flag and closes the window.
  void FormKeyDown(int tecla);
  void btnConsultarClick();
  void btnFecharClick();

  // The value of the chosen product type ("" for all of them).
  std::string TipoEscolhido() const;

  // As a modal window of the Ui: the product types are the choices (named
  // by their value, the first one "all"); answering one selects it and
  // clicks "Consultar".
  std::string ModalTitle() const override;
  std::vector<platform::ModalChoice> ModalChoices() const override;
  int ModalDefaultChoice() const override;
  bool ExecModal() override;
  bool AnswerModal(int choice) override;

 protected:
  void showEvent(QShowEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void ConsultaLote();
  void CentralizaNaJanelaDona();

  TFiscGTIN& FiscGTIN1_;
  Tdtm_DFE& dtm_;
  ConsultaLoteGtinOpcoes opcoes_;
};

// The SQL of the products still to consult; with a type of the list the
// statement has the parameter :TIPO, else it takes every listed type.
std::string SqlProdutosSemConsultaGtin(const std::string& tipo);

}  // namespace quenlo
