#pragma once
// Operation 5: consults the one GTIN of the command line, lists the answer in
// the main window's "Retorno" memo and stores it in SGTIN under the argument
// as given. Failures go on to the caller (the dispatch's general handler).
#include <string>

class QPlainTextEdit;

namespace quenlo {

class TFiscGTIN;
class Tdtm_DFE;

// The date and time pattern of the listed reply (short date, long time).
inline constexpr const char* kFormatoDataHoraRetornoGtin = "dd/mm/yyyy hh:nn:ss";

void ConsultaGTIN(TFiscGTIN& FiscGTIN1, Tdtm_DFE& dtm, QPlainTextEdit& MemoDados, const std::string& sOperacao_Doc_no);

}  // namespace quenlo
