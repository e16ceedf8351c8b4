#pragma once
// Operation 4: send, print or consult one GNRE guide of the ERP (LFGNRE row
// `codigoGuia`). The main window builds one of these over its data module,
// its GNRE component and its result memos; the handlers write the results
// into the memos and, for a send, back into the guide's row.
//
// Folders are the ERP's text (sPathGNRE, "C:\SIS\FIRMA01\GNRE" or native);
// files are reached through their native, case-resolved paths.
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/datetime.h"

class QPlainTextEdit;

namespace quenlo {

class Tdtm_DFE;
class TFiscGNRE;

class TOperacaoGNRE {
 public:
  TOperacaoGNRE(Tdtm_DFE& dtm, TFiscGNRE& fiscGNRE, std::string sPathGNRE, std::string codigoGuia,
                QPlainTextEdit* memoDados, QPlainTextEdit* memoResp, QPlainTextEdit* memoRespWS);

  // Year and month ("YYYYMM") of the guide's DATA_AUT, or of today when the
  // guide has no row or no DATA_AUT.
  std::string MesReferenciaGNRE();
  // NUM_GNRE + "-guia.xml"; empty without a row.
  std::string NomeArquivoGuiaGNRE();
  // Moves the files of `origem` whose names end with `padrao` (a leading "*"
  // is ignored) into `destino`, replacing files of the same name. A missing
  // `origem` holds nothing; a file that can't be copied or removed raises
  // platform::Exception and leaves the remaining files where they were.
  static void MoveArquivosGNRE(const std::string& origem, const std::string& destino, std::string_view padrao);
  // Moves one file (native path) into the native folder `destino`, as above.
  static void MoveArquivoGNRE(const std::string& arquivo, const std::string& destino);

  // The operation folder (sPathGNRE, or its month folder when the component
  // separates by month), created with its "XML" and "LOG" sub-folders.
  std::string PreparaPastasGNRE();

  // Sends the guide, then writes the guide's row as soon as the service has
  // issued it; moving the files into the current month's XML and LOG
  // folders and printing come after, and their failures are raised once the
  // row is safe. Failures before the guide is issued leave the row alone.
  void EnviaGNRE();
  void ImprimeGNRE();
  void ConsultaGNRE();

 private:
  // `pasta` (ERP text) with its XML and LOG folders; raises when one can't be made.
  static void CriaPastasGNRE(const std::string& pasta);
  bool GuiaEmitida() const;
  // Where the component saved the documents of the guides being sent.
  std::vector<std::string> DocumentosEnviados();
  // Opens LFGNRE and stands on the guide's row; false when it has none.
  bool LocalizaLinhaGuia();
  void RegistraGuiaEmitida(platform::DateTime agora);
  // True when the guide's row holds `recibo` (a batch kept while still
  // processing) and no control number yet.
  bool GuiaSemRegistro(const std::string& recibo);
  // After a failed send: the batch's receipt into the row when the service
  // accepted it and may still issue the guide.
  void RegistraReciboPendente();
  // Sorts this send's files into `pasta`'s XML and LOG folders and lists the
  // returned guides; the path of the last one.
  std::string ArquivaArquivosEnvio(const std::string& pasta, const std::vector<std::string>& enviados);
  void ImprimeUltimaGuia(const std::string& caminho);
  void MostraRespostaWS();
  void AnotaResultado(const std::string& titulo);
  std::string PastaMes(const std::string& mes) const;

  Tdtm_DFE& dtm_;
  TFiscGNRE& fisc_;
  std::string sPathGNRE_;
  std::string codigoGuia_;
  QPlainTextEdit* MemoDados;
  QPlainTextEdit* MemoResp;
  QPlainTextEdit* memoRespWS;
};

// The native, case-resolved form of an ERP folder text.
std::string PastaNativaGNRE(const std::string& pastaErp);

}  // namespace quenlo
