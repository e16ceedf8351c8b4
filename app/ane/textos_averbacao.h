#pragma once
// Text forms the endorsement routines show and store: date-times and numbers
// as the user reads them, and the document XML read from its file.
#include <string>
#include <string_view>

#include "platform/text/datetime.h"

namespace quenlo {

// "dd/mm/yyyy hh:nn:ss"; the time is left out at exactly midnight. A zero
// date (no date came back) gives an empty text instead of 30/12/1899, so no
// made-up date is stored into an ERP row.
std::string DataHoraComoTexto(platform::DateTime dataHora);

// General number form: up to 15 significant digits, decimal comma, no
// trailing zeros ("1234,5", "0,1", "15432").
std::string NumeroGeralComoTexto(double valor);

// The file as text: a byte-order mark (UTF-8, UTF-16 LE/BE) selects the
// encoding; without one, valid UTF-8 is kept and anything else is read as
// Windows-1252 (the document list's rule, TextoDoDocumento). Lines are joined
// with CR LF and the text ends with CR LF (empty file: empty text). Raises
// platform::Exception when the file can't be read.
std::string LeArquivoTextoComoLinhas(std::string_view caminho);

// Joins an ERP folder text and a relative part with one backslash between.
std::string PastaComDelimitador(std::string_view pasta);

}  // namespace quenlo
