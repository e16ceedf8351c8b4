#pragma once
// The main window: reads the five command-line arguments, opens the company
// through the data module on its first activation, and dispatches exactly
// one operation per run by its code (Executa_Atalho). It holds the result
// pages every operation writes into; Escape closes it, which ends the run.
//
// The fiscal components (GNRE, endorsement, GTIN, the NF-e/CT-e/CIOT
// documents) join the window with the operations that use them.
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/fisc_gnre_guia_rl.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace quenlo {

class Tdtm_DFE;

enum class TIntegraCIOT { eSemIntegracao, eFrete, eAilog, eANTT };
enum class TAilogAmbiente { aaHomologacao, aaProducao };
enum class TAnttAmbiente { aaHomologacao, aaProducao };

class TfrmDfePrincipal : public QMainWindow {
 public:
  // FormCreate. `argumentos` are the command line without the program name;
  // missing ones read as empty.
  TfrmDfePrincipal(Tdtm_DFE& dataModule, std::vector<std::string> argumentos, QWidget* parent = nullptr);
  ~TfrmDfePrincipal() override;

  // Acts on the first call only: folders, company opening, dispatch.
  void FormActivate();
  // True when the code is one of the dispatched ones, whatever the outcome.
  bool Executa_Atalho();
  void MostraAmbiente(const std::string& sAmbiente);
  // Saves the reply XML into `sPathARqxml` and shows it in `MyWebBrowser`.
  void LoadXML(const std::string& sPathARqxml, const std::string& sProtocolo, const std::string& sArqResp,
               const std::string& RetWS, QPlainTextEdit* MyWebBrowser);
  // Configuration of the fiscal components before each operation.
  void Configura();

  // Status bar panel text (0 to 6).
  std::string Painel(int indice) const;
  bool PrimeiraAtivacaoPendente() const { return bPrimeira; }

  // GNRE component of operation 4 and its guide printer (preview, print
  // dialog, one copy, the printer's default margins), linked at creation.
  std::unique_ptr<TFiscGNRE> FiscGNRE;
  std::unique_ptr<TFiscGNREGuiaRL> FiscGNREGuiaRL;

  // Result pages: "Retorno", "XML Resposta", "Log", "Respostas",
  // "Retorno Completo WS".
  QTabWidget* pgRespostas = nullptr;
  QWidget* tabs_Dados = nullptr;
  QWidget* tabs_RetWS = nullptr;
  QWidget* tabs_Log = nullptr;
  QWidget* tab_Resp = nullptr;
  QWidget* Tab_RetCompleto = nullptr;
  QPlainTextEdit* MemoDados = nullptr;
  QPlainTextEdit* WBResposta = nullptr;  // the saved reply XML, indented, read-only
  QPlainTextEdit* memoLog = nullptr;
  QPlainTextEdit* MemoResp = nullptr;
  QPlainTextEdit* memoRespWS = nullptr;
  QLabel* lbAguarde = nullptr;
  platform::FileDialogOptions OpenDialog1;

  // State of the run.
  bool bPrimeira = true;
  std::string sOperacao_Atalho;
  std::string sOperacao_Doc_no;
  std::string sOperacao_Doc_Serie;
  std::string sUsuario;
  std::string sPathGNRE;
  std::string opcaoGNRE;
  bool vSair_usuario_pressionou_esc = false;
  TIntegraCIOT eIntegraCIOT = TIntegraCIOT::eSemIntegracao;
  TAilogAmbiente eTipoEnvioCIOT = TAilogAmbiente::aaHomologacao;
  TAnttAmbiente eTipoEnvioANTT = TAnttAmbiente::aaHomologacao;
  std::string sAcaoCIOT;

 protected:
  bool event(QEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;  // FormClose
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void MontaJanela();
  void DefinePainel(int indice, const std::string& texto);
  void MostraResultados();
  void RestauraEPoeNaFrente();
  void ExecutaOperacao(int codigo, std::string& ambiente);
  // The operation folder of code 4, created with its XML and LOG folders.
  std::string PreparaPastasGNRE();

  Tdtm_DFE& dtm_;
  std::array<QLabel*, 7> paineis_{};
};

}  // namespace quenlo
