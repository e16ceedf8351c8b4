#pragma once
// The listers of an endorsement reply: each appends its item list to the
// "Retorno" memo and does nothing for an empty list. ListarDadosSeguro also
// copies every insurance item into the run's endorsement record, so with
// several items the record ends with the last one.
#include "app/averbacao.h"
#include "services/ane/ane_response.h"

class QPlainTextEdit;

namespace quenlo {

void ListarErros(QPlainTextEdit& memo, const TANeEventoCollection& lista);
void ListarAlertas(QPlainTextEdit& memo, const TANeEventoCollection& lista);
void ListarDadosSeguro(QPlainTextEdit& memo, const TDadosSeguroCollection& lista, TAVERBACAO& averbacao);
void ListarInformacoes(QPlainTextEdit& memo, const TInfoCollection& lista);

}  // namespace quenlo
