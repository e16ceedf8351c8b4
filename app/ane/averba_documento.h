#pragma once
// Operations 1 (CT-e) and 2 (MDF-e): endorse one authorised transport
// document with the configured insurer through the endorsement component,
// list the reply in the result pages and store the endorsement into the ERP
// row.
#include "app/averbacao.h"

class QPlainTextEdit;

namespace quenlo {

class Tdtm_DFE;
class TFiscANe;

// The main window's pieces the endorsement writes into.
struct TelaAverbacao {
  QPlainTextEdit* MemoDados = nullptr;   // "Retorno": lines are appended
  QPlainTextEdit* MemoResp = nullptr;    // the reply XML
  QPlainTextEdit* memoRespWS = nullptr;  // the same reply text
};

// `tipo` 1: the CT-e sCte_No/sCte_Serie; 2: the MDF-e sMDFe_No/sMDFe_Serie.
// True when the send ran (whatever the insurer answered); false, after a
// message, when the document, its key or its XML file is missing.
// Exceptions of the component propagate.
bool Averba_Documento(Tdtm_DFE& dtm, TFiscANe& ane, const TelaAverbacao& tela, int tipo);

// Sends the component's one document, shows and lists the reply and stores
// it into the CT-e or MDF-e row. Always true; it shows its own messages.
bool EnviarAverbacao(Tdtm_DFE& dtm, TFiscANe& ane, const TelaAverbacao& tela);

}  // namespace quenlo
