/*
 * Implements the main window, which runs the single operation chosen on the command line. The
 * constructor builds the fiscal components and widgets, takes the company folder, user, operation
 * code, document number and series from the arguments, and reads the time-log switch. The first
 * activation opens the company and calls Executa_Atalho, which configures the components and
 * dispatches the code to the endorsement, GNRE, GTIN, image, tax-table or CIOT routine. Results
 * appear in tab pages, saved XML replies are shown indented, and Escape or closing the window ends
 * the run.
 */
#include "app/frm_dfe_principal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>
#include <fstream>
#include <iterator>

#include "app/ane/averba_documento.h"
#include "app/ane/averba_porto_seguro.h"
#include "app/ciot/ciot_operacao.h"
#include "app/dtm_dfe.h"
#include "dfe/criar.h"
#include "app/encerrar_execucao.h"
#include "app/funcoes.h"
#include "app/gtin/consulta_gtin.h"
#include "app/gtin/consulta_gtin_lote.h"
#include "app/numeros_linha_comando.h"
#include "app/resposta_xml.h"
#include "app/rest/cclasstrib.h"
#include "app/rest/download_imagens.h"
#include "app/situacao_atipica.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"

namespace quenlo {
namespace {

// Tab indices, in the order MontaJanela adds the pages; pages 2 to 4 start hidden.
constexpr int kPaginaRetorno = 0;
constexpr int kPaginaXmlResposta = 1;
constexpr int kPaginaLog = 2;
constexpr int kPaginaRespostas = 3;
constexpr int kPaginaRetornoCompleto = 4;

QString Q(const std::string& texto) { return QString::fromStdString(texto); }

void Mostra(const std::string& texto) { platform::CurrentUi().Message(texto, platform::MessageKind::Warning); }

QPlainTextEdit* Memo(QWidget* pagina, bool somenteLeitura) {
  auto* memo = new QPlainTextEdit(pagina);
  memo->setReadOnly(somenteLeitura);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(pagina);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo);
  return memo;
}

// "ss:zzz" of a duration in milliseconds.
std::string SegundosMilissegundos(std::int64_t ms) {
  // A negative duration shows its magnitude; 1,250 ms gives "01:250".
  const std::int64_t t = ms < 0 ? -ms : ms;
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02lld:%03lld", static_cast<long long>(t / 1000 % 60),
                static_cast<long long>(t % 1000));
  return texto;
}

// A missing argument reads as empty, so a short command line leaves the later fields blank.
std::string Argumento(const std::vector<std::string>& argumentos, std::size_t posicao) {
  return posicao < argumentos.size() ? argumentos[posicao] : std::string();
}

}  // namespace

TfrmDfePrincipal::TfrmDfePrincipal(Tdtm_DFE& dataModule, std::vector<std::string> argumentos, QWidget* parent)
    : QMainWindow(parent), dtm_(dataModule) {
  CriaComponentesFiscais();
  MontaJanela();

  // FormCreate.
  pgRespostas->setTabVisible(kPaginaLog, false);
  pgRespostas->setTabVisible(kPaginaRetornoCompleto, false);
  pgRespostas->setTabVisible(kPaginaRespostas, false);
  pgRespostas->setVisible(false);
  dtm_.adicionaTempoLogGeral("Inicio Create=");
  bPrimeira = true;

  // Argument order is company folder, user, operation code, document number, series. The series
  // also serves as the CIOT action and the GNRE option.
  dtm_.sPath_Empresa = Argumento(argumentos, 0);
  sUsuario = Argumento(argumentos, 1);
  sOperacao_Atalho = Argumento(argumentos, 2);
  sOperacao_Doc_no = Argumento(argumentos, 3);
  sOperacao_Doc_Serie = Argumento(argumentos, 4);
  dtm_.sCte_No = sOperacao_Doc_no;
  dtm_.sCte_Serie = sOperacao_Doc_Serie;
  sAcaoCIOT = sOperacao_Doc_Serie;

  lbAguarde->setText("Aguarde ..");
  DefinePainel(0, dtm_.sPath_Empresa);
  DefinePainel(1, sUsuario);
  DefinePainel(2, "OP:" + sOperacao_Atalho);
  DefinePainel(3, sOperacao_Doc_no + " - " + sOperacao_Doc_Serie);
  DefinePainel(4, dtm_.Relogio().Now().Format("dd/mm/yyyy"));

  // Must follow the assignment of sPath_Empresa, because the system folder and the TABRIX.ini path
  // derive from it.
  dtm_.ConfiguraPathSistema();
  dtm_.LER_TABRIX_INI(sUsuario);

  // Always joined with a backslash, whatever separator the company folder uses.
  sPathGNRE = dtm_.sPath_Empresa + "\\GNRE";
  opcaoGNRE = sOperacao_Doc_Serie;
}

TfrmDfePrincipal::~TfrmDfePrincipal() {
  // Removes the application-wide filter that MontaJanela installs.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

// Gives every component the settings it starts with. The first three get the same SSL libraries;
// all five get UF "SP", no wait before a result consult, and "|" as the line break. The
// endorsement component starts with the CT-e kind and an insurer selected.
void TfrmDfePrincipal::CriaComponentesFiscais() {
  FiscCIOT = Criar<TFiscCIOT>();
  FiscCTe = Criar<TFiscCTe>();
  FiscANe = Criar<TFiscANe>();
  CriaComponentesGNRE(FiscGNRE, FiscGNREGuiaRL);
  FiscNFe = Criar<TFiscNFe>();
  FiscGTIN1 = Criar<TFiscGTIN>();

  // The settings the window starts with; Configura overwrites what matters
  // before any operation.
  for (TFiscDFe* componente : {static_cast<TFiscDFe*>(FiscCIOT.get()), static_cast<TFiscDFe*>(FiscCTe.get()),
                               static_cast<TFiscDFe*>(FiscANe.get())}) {
    TGeralConf& geral = componente->Configuracoes().Geral();
    geral.SetSSLCryptLib(cryWinCrypt);
    geral.SetSSLHttpLib(httpWinHttp);
    geral.SetSSLXmlSignLib(xsLibXml2);
  }
  for (TFiscDFe* componente : {static_cast<TFiscDFe*>(FiscCIOT.get()), static_cast<TFiscDFe*>(FiscCTe.get()),
                               static_cast<TFiscDFe*>(FiscANe.get()), static_cast<TFiscDFe*>(FiscNFe.get()),
                               static_cast<TFiscDFe*>(FiscGTIN1.get())}) {
    TWebServicesConf& webServices = componente->Configuracoes().WebServices();
    webServices.SetUF("SP");
    webServices.SetAguardarConsultaRet(0);
    webServices.SetQuebradeLinha("|");
  }
  FiscANe->Configuracoes().Geral().SetTipoDoc(tdCTe);
  FiscANe->Configuracoes().Geral().SetSeguradora(segATM);
}

void TfrmDfePrincipal::MontaJanela() {
  setWindowTitle("KP DF-e");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QFont fonte("Tahoma");
  fonte.setPixelSize(12);
  setFont(fonte);
  resize(650, 449 + 22);  // client area plus the status bar
  if (const QScreen* tela = QGuiApplication::primaryScreen())
    move(tela->availableGeometry().center() - rect().center());

  auto* centro = new QWidget(this);
  auto* grade = new QGridLayout(centro);
  grade->setContentsMargins(0, 0, 0, 0);
  // The label and the tab widget share grid cell (0,0); while the tabs are hidden, only the label
  // shows.
  lbAguarde = new QLabel("Aguarde...", centro);
  QFont fonteAguarde("Tahoma");
  fonteAguarde.setPixelSize(19);
  lbAguarde->setFont(fonteAguarde);
  grade->addWidget(lbAguarde, 0, 0, Qt::AlignCenter);

  pgRespostas = new QTabWidget(centro);
  tabs_Dados = new QWidget;
  tabs_RetWS = new QWidget;
  tabs_Log = new QWidget;
  tab_Resp = new QWidget;
  Tab_RetCompleto = new QWidget;
  pgRespostas->addTab(tabs_Dados, "Retorno");
  pgRespostas->addTab(tabs_RetWS, "XML Resposta");
  pgRespostas->addTab(tabs_Log, "Log");
  pgRespostas->addTab(tab_Resp, "Respostas");
  pgRespostas->addTab(Tab_RetCompleto, "Retorno Completo WS");
  MemoDados = Memo(tabs_Dados, true);
  WBResposta = Memo(tabs_RetWS, true);
  memoLog = Memo(tabs_Log, false);
  MemoResp = Memo(tab_Resp, true);
  memoRespWS = Memo(Tab_RetCompleto, true);
  grade->addWidget(pgRespostas, 0, 0);
  setCentralWidget(centro);

  // Panel indices 0 to 6 are used by DefinePainel: folder, user, operation, document, date,
  // elapsed time, environment.
  static const std::array<std::pair<const char*, int>, 7> kPaineis = {{{"Diretorio", 160},
                                                                       {"Usuário", 100},
                                                                       {"OP", 40},
                                                                       {"Cte_No_Serie", 90},
                                                                       {"Data", 80},
                                                                       {"Tempo", 60},
                                                                       {"Ambiente", 60}}};
  for (std::size_t i = 0; i < kPaineis.size(); ++i) {
    paineis_[i] = new QLabel(kPaineis[i].first, this);
    paineis_[i]->setFixedWidth(kPaineis[i].second);
    statusBar()->addWidget(paineis_[i]);
  }

  OpenDialog1.title = "Selecione a NFe";
  // The filter alternates description and pattern, separated by '|'.
  OpenDialog1.filter =
      "Arquivos NFE (*-nfe.XML)|*-nfe.XML|Arquivos XML (*.XML)|*.XML|Todos os Arquivos (*.*)|*.*";

  // Key preview: the window sees every key before the focused control.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

std::string TfrmDfePrincipal::Painel(int indice) const {
  // at() throws std::out_of_range for an index outside 0 to 6.
  return paineis_.at(static_cast<std::size_t>(indice))->text().toStdString();
}

bool TfrmDfePrincipal::event(QEvent* evento) {
  // Every activation calls FormActivate, which does its work only the first time.
  if (evento->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(evento);
}

// Installed on the application, so the filter sees keys for every widget. Only Escape in a widget
// of this window is taken: it sets the flag that the image download reads, closes the window, and
// the key goes no further.
bool TfrmDfePrincipal::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
    auto* widget = qobject_cast<QWidget*>(objeto);
    if (widget != nullptr && widget->window() == this) {
      vSair_usuario_pressionou_esc = true;
      close();
      return true;
    }
  }
  return QMainWindow::eventFilter(objeto, evento);
}

// Every close, Escape included, closes these datasets and ends the run; the close is always
// accepted.
void TfrmDfePrincipal::closeEvent(QCloseEvent* evento) {
  pgRespostas->setVisible(false);
  dtm_.adst_GNRE.Close();
  dtm_.adsq_DADOSSIS.Close();
  dtm_.adsq_Auxiliar.Close();
  EncerrarExecucao();
  evento->accept();
}

void TfrmDfePrincipal::FormActivate() {
  if (!bPrimeira) return;
  // Cleared before any work, so a reactivation during the operation (after a message box, say)
  // does not start it again.
  bPrimeira = false;
  dtm_.CriaDiretorios();
  dtm_.adicionaTempoLogGeral("Antes Active");
  if (dtm_.sPath_Empresa.empty()) {
    Mostra("Não foi informado o Diretorio da Empresa");
    EncerrarExecucao();
    return;
  }
  if (!dtm_.Abre_Empresa()) {
    EncerrarExecucao();
    return;
  }
  // Both CIOT environments follow DADOS2's IPEF_CFG, so they depend on Abre_Empresa having run.
  eTipoEnvioCIOT = dtm_.bCIOT_Producao ? TAilogAmbiente::aaProducao : TAilogAmbiente::aaHomologacao;
  eTipoEnvioANTT = dtm_.bCIOT_Producao ? TAnttAmbiente::aaProducao : TAnttAmbiente::aaHomologacao;
  // With an empty code the message names nothing, and the elapsed time below is still shown.
  if (!sOperacao_Atalho.empty())
    Executa_Atalho();
  else
    Mostra("Atalho:" + sOperacao_Atalho + "\rNão informado");
  dtm_.adicionaTempoLogGeral("Depois Active");
  if (dtm_.LogTempo().Ligado()) dtm_.adicionaTempoLogGeral("*FIM*");
  // Elapsed time from the module's start stamp to now, shown as "T:ss:zzz".
  DefinePainel(5, "T:" + SegundosMilissegundos(dtm_.Relogio().Now().TotalMilliseconds() -
                                               dtm_.InicioExecucao().TotalMilliseconds()));
}

// Configura runs before the code is checked, so an unknown code still configures the components.
// Codes 1 to 8 and 20 are dispatched; any other shows "Não Disponivel" and returns false. An
// exception from configuration or from the operation is shown, the Retorno page is selected, and
// true is returned.
bool TfrmDfePrincipal::Executa_Atalho() {
  dtm_.adicionaTempoLogGeral("Antes Executa_Atalho");
  try {
    const int codigo = CodigoOperacao(sOperacao_Atalho);
    Configura();
    std::string ambiente = "Homologação";
    pgRespostas->setCurrentIndex(kPaginaRetorno);
    switch (codigo) {
      case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 20:
        break;
      default:
        Mostra("Não Disponivel");
        return false;
    }
    ExecutaOperacao(codigo, ambiente);
  } catch (const std::exception& falha) {
    MostraSituacaoAtipica(falha.what());
    pgRespostas->setCurrentIndex(kPaginaXmlResposta);
    pgRespostas->setCurrentIndex(kPaginaRetorno);
  }
  dtm_.adicionaTempoLogGeral("Depois Executa_Atalho");
  return true;
}

// ambiente comes in as homologation and changes only when the endorsement component reports
// production.
void TfrmDfePrincipal::ExecutaOperacao(int codigo, std::string& ambiente) {
  switch (codigo) {
    case 1: {
      FiscANe->Configuracoes().Geral().SetTipoDoc(tdCTe);
      if (FiscANe->Configuracoes().WebServices().Ambiente() == taProducao) ambiente = "Produção";
      MostraAmbiente(ambiente);
      // Case 1 takes the CT-e number set by the constructor. An invalid number stops with a
      // message before any endorsement is attempted.
      const std::optional<int> numero = NumeroDocumento(dtm_.sCte_No);
      if (!numero) {
        Mostra(MensagemNumeroDocumentoInvalido("CT-e", dtm_.sCte_No));
        return;
      }
      // The normalised number replaces dtm_.sCte_No, which the endorsement routine then uses.
      dtm_.sCte_No = NumeroComZeros(6, 0, *numero);
      if (Averba_Documento(dtm_, *FiscANe, TelaAverbacao{MemoDados, MemoResp, memoRespWS}, 1))
        MostraRespostaAverbacao();
      return;
    }
    case 2: {
      FiscANe->Configuracoes().Geral().SetTipoDoc(tdMDFe);
      // Whatever happens, the component goes back to the NF-e kind.
      struct VoltaParaNFe {
        TFiscANe& ane;
        ~VoltaParaNFe() { ane.Configuracoes().Geral().SetTipoDoc(tdNFe); }
      } voltaParaNFe{*FiscANe};
      if (FiscANe->Configuracoes().WebServices().Ambiente() == taProducao) ambiente = "Produção";
      // MDF-e uses the raw document argument, and the environment panel is set only after the
      // number passes. Unlike case 1, the guard above restores the NF-e kind on every exit.
      const std::optional<int> numero = NumeroDocumento(sOperacao_Doc_no);
      if (!numero) {
        Mostra(MensagemNumeroDocumentoInvalido("MDF-e", sOperacao_Doc_no));
        return;
      }
      dtm_.sMDFe_No = NumeroComZeros(9, 0, *numero);
      dtm_.sMDFe_Serie = sOperacao_Doc_Serie;
      MostraAmbiente(ambiente);
      if (Averba_Documento(dtm_, *FiscANe, TelaAverbacao{MemoDados, MemoResp, memoRespWS}, 2))
        MostraRespostaAverbacao();
      return;
    }
    case 3:
      // The results are shown also when the portal endorsement fails.
      try {
        AverbaPortoSeguro(dtm_, TelaPortoSeguro{MemoDados, &OpenDialog1, {}});
      } catch (...) {
        MostraResultados();
        // Rethrown so that Executa_Atalho still shows the failure.
        throw;
      }
      MostraResultados();
      return;
    case 4: {
      // The results (a rejection's code and reason among them) are shown also
      // when the sub-option fails; the failure then goes on to the guard.
      TResultadoGNRE resultado;
      try {
        resultado = ExecutaOperacaoGNRE(dtm_, *FiscGNRE, sPathGNRE, sOperacao_Doc_no, opcaoGNRE, MemoDados,
                                        MemoResp, memoRespWS);
      } catch (...) {
        MostraResultados();
        throw;
      }
      // MostraResposta saves and shows the reply using the log folder and protocol. FechaJanela
      // closes the window, which ends the run through closeEvent.
      if (resultado.destino == TDestinoGNRE::MostraResposta) {
        pgRespostas->setCurrentIndex(kPaginaXmlResposta);
        LoadXML(resultado.pastaLog, resultado.protocolo, "pro-rec", MemoResp->toPlainText().toStdString(),
                WBResposta);
      } else if (resultado.destino == TDestinoGNRE::FechaJanela) {
        close();
      } else {
        Mostra("Opção inválida!");
      }
      MostraResultados();
      return;
    }
    case 5:
      // The results show also when the consult or the store failed; the
      // failure then goes on to the general handler.
      try {
        ConsultaGTIN(*FiscGTIN1, dtm_, *MemoDados, sOperacao_Doc_no);
      } catch (...) {
        MostraResultados();
        throw;
      }
      MostraResultados();
      return;
    case 6:
      // The batch routine receives the window itself and manages its own display.
      ConsultaGTINLote(*FiscGTIN1, dtm_, *this);
      return;
    case 7: {
      pgRespostas->setVisible(true);
      pgRespostas->setCurrentIndex(kPaginaXmlResposta);
      BaixaImagensOpcoes opcoes;
      opcoes.primeiroProduto = sOperacao_Doc_no;
      opcoes.ultimoProduto = sOperacao_Doc_Serie;
      // The callback reads the flag that eventFilter sets on Escape.
      opcoes.usuarioPressionouEsc = [this] { return vSair_usuario_pressionou_esc; };
      BaixaImagensProdutos(dtm_, *MemoDados, opcoes);
      pgRespostas->setCurrentIndex(kPaginaRetorno);
      RestauraEPoeNaFrente();
      return;
    }
    case 8: {
      // The series comes from the company folder. The downloaded table is shown first, then
      // written to file.
      const std::string serie = SerieCertificadoClassTrib(dtm_.sPath_Empresa);
      pgRespostas->setVisible(true);
      pgRespostas->setCurrentIndex(kPaginaXmlResposta);
      // The file gets the body as it came: the memo's text turns no-break
      // spaces into blanks and CR LF into LF.
      const std::string tabela = BaixaClassTrib(serie);
      MemoDados->setPlainText(Q(tabela));
      pgRespostas->setCurrentIndex(kPaginaRetorno);
      RestauraEPoeNaFrente();
      GravaRetornoClassTrib(dtm_.sPath_Empresa, tabela);
      // The run ends here and control returns normally.
      EncerrarExecucao();
      return;
    }
    case 20:
      // The CIOT routine receives the window and the module; the Retorno page and the window are
      // brought forward once it returns.
      ExecutaOperacaoCIOT(*this, dtm_);
      pgRespostas->setCurrentIndex(kPaginaRetorno);
      RestauraEPoeNaFrente();
      return;
    default:
      return;
  }
}

// Saves the endorsement reply under the monthly XML folder, using the reply's protocol and file
// name, shows it indented, then returns to the Retorno page.
void TfrmDfePrincipal::MostraRespostaAverbacao() {
  pgRespostas->setCurrentIndex(kPaginaXmlResposta);
  const TANeEnviarResponse& envio = FiscANe->WebService().Enviar();
  // The memo's text is the reply itself; taken from the reply so its line
  // ends stay as they came.
  LoadXML(dtm_.sAVERBACAO_PathXml_Mensal, envio.Protocolo, envio.NomeArq, envio.XmlRetorno(), WBResposta);
  MostraResultados();
}

void TfrmDfePrincipal::MostraResultados() {
  pgRespostas->setCurrentIndex(kPaginaRetorno);
  pgRespostas->setVisible(true);
}

void TfrmDfePrincipal::RestauraEPoeNaFrente() {
  // A minimised window is restored before it is raised, so long operations end with the window in
  // view.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TfrmDfePrincipal::MostraAmbiente(const std::string& sAmbiente) { DefinePainel(6, sAmbiente); }

void TfrmDfePrincipal::DefinePainel(int indice, const std::string& texto) {
  // The panels keep their fixed widths; the whole text shows on hovering.
  QLabel* painel = paineis_.at(static_cast<std::size_t>(indice));
  painel->setText(Q(texto));
  painel->setToolTip(Q(texto));
}

// The reply is written to a file first, stamped with the current time. The memo then shows that
// saved file, reread in binary and indented, with its path as the document title. A null memo
// means the reply is only saved.
void TfrmDfePrincipal::LoadXML(const std::string& sPathARqxml, const std::string& sProtocolo,
                               const std::string& sArqResp, const std::string& RetWS,
                               QPlainTextEdit* MyWebBrowser) {
  const platform::DateTime agora = dtm_.Relogio().Now();
  pgRespostas->setVisible(true);
  dtm_.adicionaTempoLogGeral("Antes LoadXML Retorno");
  const std::string arquivo = GravaXmlResposta(sPathARqxml, sProtocolo, sArqResp, RetWS, agora);
  if (MyWebBrowser != nullptr) {
    std::ifstream salvo(arquivo, std::ios::binary);
    const std::string conteudo((std::istreambuf_iterator<char>(salvo)), std::istreambuf_iterator<char>());
    MyWebBrowser->setPlainText(Q(XmlIndentado(conteudo)));
    MyWebBrowser->setDocumentTitle(Q(arquivo));
  }
  dtm_.adicionaTempoLogGeral("Depois LoadXML Retorno");
}

}  // namespace quenlo
