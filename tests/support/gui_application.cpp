#include "tests/support/gui_application.h"

#include <cstdlib>

namespace quenlo::testing {
namespace {

int argc = 1;
char programName[] = "quenlo-test";
char* argv[] = {programName, nullptr};

}  // namespace

QApplication& GuiApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Kept until the process ends: destroying it among the exit handlers runs
  // after Qt's own globals are gone.
  static QApplication* const application = new QApplication(argc, argv);
  return *application;
}

}  // namespace quenlo::testing
