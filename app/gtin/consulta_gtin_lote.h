#pragma once
// Operation 6: the batch GTIN window, shown modally over the main window.
// When it closes, also after a failure in its loop, the main window is asked
// to close, which ends the run.
#include "app/gtin/frm_consulta_lote_gtin.h"

namespace quenlo {

void ConsultaGTINLote(TFiscGTIN& FiscGTIN1, Tdtm_DFE& dtm, QWidget& janelaPrincipal,
                      ConsultaLoteGtinOpcoes opcoes = {});

}  // namespace quenlo
