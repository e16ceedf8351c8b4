#pragma once
// The main window's GNRE component and guide printer, and operation 4 as the
// window runs it. This header names the GNRE classes only by declaration:
// the GNRE and endorsement headers declare some names alike, so the window's
// file includes only one family.
#include <memory>
#include <string>

class QPlainTextEdit;

namespace quenlo {

class Tdtm_DFE;
class TFiscGNRE;
class TFiscGNREGuiaRL;

struct TApagaFiscGNRE {
  void operator()(TFiscGNRE* componente) const;
};
struct TApagaFiscGNREGuiaRL {
  void operator()(TFiscGNREGuiaRL* impressora) const;
};
using TFiscGNREPtr = std::unique_ptr<TFiscGNRE, TApagaFiscGNRE>;
using TFiscGNREGuiaRLPtr = std::unique_ptr<TFiscGNREGuiaRL, TApagaFiscGNREGuiaRL>;

// The component (state "SP", no wait before result consults, "|" as line
// break, waits that keep the window answering) and its guide printer, linked.
void CriaComponentesGNRE(TFiscGNREPtr& componente, TFiscGNREGuiaRLPtr& impressora);

// What the window does after the sub-option ran.
enum class TDestinoGNRE { MostraResposta, FechaJanela, OpcaoInvalida };

struct TResultadoGNRE {
  TDestinoGNRE destino = TDestinoGNRE::OpcaoInvalida;
  std::string pastaLog;   // for the reply of a send or consult
  std::string protocolo;  // of the result service (no GNRE reply fills it)
};

// Prepares the folders, builds the guide of `codigoGuia` and runs sub-option
// `opcao` ("1" send, "2" print, "3" consult). Errors of the sub-option pass.
TResultadoGNRE ExecutaOperacaoGNRE(Tdtm_DFE& dtm, TFiscGNRE& componente, const std::string& sPathGNRE,
                                   const std::string& codigoGuia, const std::string& opcao,
                                   QPlainTextEdit* memoDados, QPlainTextEdit* memoResp,
                                   QPlainTextEdit* memoRespWS);

// The operation folder of code 4, created with its XML and LOG folders.
std::string PreparaPastasGNRE(Tdtm_DFE& dtm, TFiscGNRE& componente, const std::string& sPathGNRE,
                              const std::string& codigoGuia);

}  // namespace quenlo
