// Program entry. The ERP starts the program with five arguments: company
// folder, user, operation code, document number and series (or sub-option).
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/dtm_dfe.h"
#include "app/erp_paths.h"
#include "app/frm_dfe_principal.h"
#include "platform/clock/clock.h"
#include "platform/ui/ui.h"

namespace {

bool ExecucaoGravada() {
  const char* modo = std::getenv("QUENLO_UI");
  return modo != nullptr && std::string_view(modo) == "record";
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before Qt sees the command line, which may remove options it knows.
  std::vector<std::string> argumentos(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A relative company folder names a folder under the directory the ERP
  // started us in; the ERP's root and system folders are derived from it.
  if (!argumentos.empty()) {
    std::error_code erro;
    argumentos.front() = quenlo::PastaEmpresaAbsoluta(argumentos.front(), std::filesystem::current_path(erro).string());
  }

  // The time log's clocks start first of all.
  const quenlo::platform::Clock& relogio = quenlo::platform::DefaultClock();
  const quenlo::platform::DateTime inicio = relogio.Now();
  const quenlo::platform::DateTime carga = relogio.Now();

  QApplication aplicacao(argc, argv);
  // The application title; the window keeps its own caption.
  QApplication::setApplicationName("Kp DFe");

  quenlo::Tdtm_DFE::Opcoes opcoes;
  opcoes.pastaEmpresa = argumentos.empty() ? std::string() : argumentos.front();
  opcoes.inicio = inicio;
  opcoes.carga = carga;
  quenlo::Tdtm_DFE dataModule(opcoes);
  quenlo::TfrmDfePrincipal janela(dataModule, argumentos);
  janela.show();

  // The first activation, also where the platform never activates a window
  // (offscreen): the window acts on the first call only.
  QTimer::singleShot(0, &janela, [&janela] {
    janela.FormActivate();
    // An operation may have asked the window to close through a queued
    // message (the batch window does): let it arrive before judging.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (ExecucaoGravada() && janela.isVisible() && !quenlo::platform::CurrentUi().Ending()) {
      // Nobody can press Escape in a recorded run: say what stays on screen
      // and finish instead of waiting forever.
      std::fprintf(stderr, "[run] main window stays open: %s\n",
                   janela.MemoDados->toPlainText().toStdString().c_str());
      QCoreApplication::exit(0);
    }
  });
  return QApplication::exec();
}
