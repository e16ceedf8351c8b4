#pragma once
// The main window: reads the five command-line arguments, opens the company
// through the data module on its first activation, and dispatches exactly
// one operation per run by its code (Executa_Atalho). It holds the result
// pages every operation writes into; Escape closes it, which ends the run.
//
// The window owns the fiscal components; Configura sets them up from the
// company's INI file and rows before every operation.
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/fisc_documentos_plataforma.h"
#include "app/gnre/componentes_gnre.h"
#include "app/rest/ailog_ciot_api.h"
#include "app/rest/antt_ciot_api.h"
#include "platform/ui/ui.h"
#include "services/ane/fisc_ane.h"
#include "services/gtin/fisc_gtin.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace quenlo {

class Tdtm_DFE;

enum class TIntegraCIOT { eSemIntegracao, eFrete, eAilog, eANTT };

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

  // Fiscal components, in declaration order. CIOT, CT-e and NF-e are
  // configured but never operated (the CT-e and NF-e ones are the source of
  // the settings copied into the others).
  std::unique_ptr<TFiscCIOT> FiscCIOT;
  std::unique_ptr<TFiscCTe> FiscCTe;
  std::unique_ptr<TFiscANe> FiscANe;
  std::unique_ptr<TFiscNFe> FiscNFe;
  std::unique_ptr<TFiscGTIN> FiscGTIN1;
  // GNRE component of operation 4 and its guide printer (preview, print
  // dialog, one copy, the printer's default margins), linked at creation.
  TFiscGNREPtr FiscGNRE;
  TFiscGNREGuiaRLPtr FiscGNREGuiaRL;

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
  void CriaComponentesFiscais();
  // Configura's pieces (frm_dfe_principal_configura.cpp).
  void CopiaCertificadoDoCTe(TFiscDFe& componente) const;
  void ConfiguraWebServiceComoNFe(TFiscDFe& componente);
  void DefinePainel(int indice, const std::string& texto);
  void MostraResultados();
  // Page "XML Resposta" with the saved endorsement reply, then the results.
  void MostraRespostaAverbacao();
  void RestauraEPoeNaFrente();
  void ExecutaOperacao(int codigo, std::string& ambiente);

  Tdtm_DFE& dtm_;
  std::array<QLabel*, 7> paineis_{};
};

}  // namespace quenlo
