/*
 * Keeps one offscreen QApplication for the whole test program: a global gtest environment builds
 * it through TestApplication before the first test and destroys it after the last.
 */
#include "tests/platform/ui/qt_application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace quenlo::testing {
namespace {

// QApplication keeps references to argc and argv, so both live at namespace scope for as long as
// it does.
int argc = 1;
char programName[] = "quenlo-test";
char* argv[] = {programName, nullptr};
std::unique_ptr<QApplication> application;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { TestApplication(); }
  void TearDown() override { application.reset(); }
};

[[maybe_unused]] auto* const registered =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& TestApplication() {
  if (!application) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    application = std::make_unique<QApplication>(argc, argv);
  }
  return *application;
}

void FlushEvents() {
  QCoreApplication::processEvents();
  // processEvents alone does not run deferred deletions, hence the explicit DeferredDelete pass
  // and a last pass for events those deletions post.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace quenlo::testing
