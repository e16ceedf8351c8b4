#include "app/encerrar_execucao.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/ui/ui.h"

namespace quenlo {

void EncerrarExecucao() {
  platform::CurrentUi().EndRun();
  // The Qt Ui stops the loop itself; the recording one only records, so the
  // exit is posted here as well (a second exit request is harmless).
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace quenlo
