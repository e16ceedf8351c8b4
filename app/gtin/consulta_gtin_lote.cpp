#include "app/gtin/consulta_gtin_lote.h"

#include <QMetaObject>
#include <memory>

namespace quenlo {

void ConsultaGTINLote(TFiscGTIN& FiscGTIN1, Tdtm_DFE& dtm, QWidget& janelaPrincipal, ConsultaLoteGtinOpcoes opcoes) {
  // Queued, so the main window closes once control is back in its loop.
  struct PedeFechamento {
    QWidget& janela;
    ~PedeFechamento() { QMetaObject::invokeMethod(&janela, &QWidget::close, Qt::QueuedConnection); }
  } pedeFechamento{janelaPrincipal};
  auto frm = std::make_unique<TfrmConsultaLoteGTIN>(FiscGTIN1, dtm, &janelaPrincipal, std::move(opcoes));
  // The Ui shows it to the person, or answers it in a recorded run.
  platform::CurrentUi().RunModal(*frm);
}

}  // namespace quenlo
