#pragma once
// Operation 20: registers, consults, closes or cancels the CIOT of one ERP
// transport operation (SOPTRANS row), or consults a transporter's situation,
// with the provider the company or the operation's provider row (CIOTPSP)
// chooses: the Ailog API or the ANTT API. Results go to the main window's
// "Retorno" page (MemoDados), the request JSON to its "Log" page (memoLog);
// nothing is shown in a dialog.
//
// Actions (the window's sAcaoCIOT): "1" emit, "2" consult, "3" close,
// "4" cancel, "5" transporter situation (ANTT only).
#include <string>

namespace quenlo {

class TfrmDfePrincipal;
class Tdtm_DFE;

// Creates DFE, DFE/CIOT, DFE/CIOT/LOG and its Envio and Retorno folders
// below the company folder, each when missing.
void CriaPastasCIOT(const Tdtm_DFE& dtm);

// Opens SOPTRANS and moves it to the row whose NO_LAN is the window's
// sOperacao_Doc_no. None: MemoDados says so and the result is false.
bool LocalizaOperacaoTransporte(TfrmDfePrincipal& janela, Tdtm_DFE& dtm);

// The operation's provider row (SOPTRANS.INTEGRADOR -> CIOTPSP.NO_LAN)
// replaces the window's provider, its environment and, for Ailog, the token.
void CarregaIntegradorCIOT(TfrmDfePrincipal& janela, Tdtm_DFE& dtm);

// The whole branch as the dispatcher runs it. Failures of the transport in
// the ANTT consult/close/cancel actions leave as exceptions for the
// dispatcher's guard.
void ExecutaOperacaoCIOT(TfrmDfePrincipal& janela, Tdtm_DFE& dtm);

}  // namespace quenlo
