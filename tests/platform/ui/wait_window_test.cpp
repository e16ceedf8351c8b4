/*
 * Checks the WaitWindow that QtUi shows for ShowWait: its layout and texts, reuse of a single
 * window that shows the latest message, refusal of close requests, and Escape closing it only
 * while cancelling is allowed. Each test gets the QApplication in SetUp. TearDown closes any wait
 * window, flushes deferred deletions and checks that none is left.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include "platform/ui/qt_ui.h"
#include "platform/ui/wait_window.h"
#include "tests/platform/ui/qt_application.h"

namespace quenlo::platform {
namespace {

using testing::FlushEvents;
using testing::TestApplication;

// Counts every top-level widget that is a WaitWindow or carries the object name frmeAguarde.
// Hidden but undeleted windows are counted too, so callers flush events first.
int WaitWindowsAlive() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<WaitWindow*>(w) != nullptr || w->objectName() == "frmeAguarde") ++n;
  return n;
}

// Escape as a person presses it: the key goes to the focused child and
// reaches the window through key preview (propagation).
void PressEscape(WaitWindow* window) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The event goes to the message label rather than the window, so only propagation can bring it
  // to the window's handler.
  QCoreApplication::sendEvent(window->findChild<QLabel*>("lblMensagem"), &press);
  FlushEvents();
}

class WaitWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }
  void TearDown() override {
    ui.CloseWait();
    FlushEvents();
    EXPECT_EQ(WaitWindowsAlive(), 0);
  }
  QtUi ui;
};

TEST_F(WaitWindowTest, HasTheLayoutAndTexts) {
  ui.ShowWait("Aguarde - Consultando imagens do Produto: 0001");
  WaitWindow* window = ui.CurrentWaitWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowTitle(), "Aguarde");
  // The window has a fixed size, no close button and a minimize button.
  EXPECT_EQ(window->size(), QSize(700, 131));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  auto* message = window->findChild<QLabel*>("lblMensagem");
  auto* hint = window->findChild<QLabel*>("lblCancelar");
  ASSERT_NE(message, nullptr);
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(message->text(), "Aguarde - Consultando imagens do Produto: 0001");
  EXPECT_TRUE(message->wordWrap());
  EXPECT_EQ(message->alignment(), Qt::AlignCenter);
  EXPECT_EQ(message->font().pixelSize(), 33);
  // The trailing spaces belong to the hint text.
  EXPECT_EQ(hint->text(), "Pressione ESC para cancelar   ");
  EXPECT_EQ(hint->height(), 22);
  EXPECT_TRUE(hint->font().bold());
  EXPECT_FALSE(window->CancelHintVisible());
}

TEST_F(WaitWindowTest, OneWindowShowsTheLatestText) {
  ui.ShowWait("primeiro");
  WaitWindow* first = ui.CurrentWaitWindow();
  ui.ShowWait("segundo");
  EXPECT_EQ(ui.CurrentWaitWindow(), first);
  EXPECT_EQ(WaitWindowsAlive(), 1);
  EXPECT_EQ(first->MessageText(), "segundo");
  // Setting an empty message falls back to "Aguarde...", just as ShowWait("") does.
  ui.SetWaitMessage("");
  EXPECT_EQ(first->MessageText(), "Aguarde...");
  ui.ShowWait("");
  EXPECT_EQ(first->MessageText(), "Aguarde...");
}

TEST_F(WaitWindowTest, CloseRequestsAreRefused) {
  ui.ShowWait("x");
  WaitWindow* window = ui.CurrentWaitWindow();
  // close() returns false because the close event is ignored, and a close event sent directly is
  // refused in the same way.
  EXPECT_FALSE(window->close());
  QCloseEvent close;
  QCoreApplication::sendEvent(window, &close);
  FlushEvents();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(ui.WaitShown());
}

TEST_F(WaitWindowTest, EscapeIsSwallowedWhileCancellingIsForbidden) {
  ui.ShowWait("x");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(ui.CurrentWaitWindow(), &press);
  // Escape is accepted and swallowed while cancelling is forbidden, so the window stays open.
  EXPECT_TRUE(press.isAccepted());
  FlushEvents();
  ASSERT_TRUE(ui.WaitShown());
  EXPECT_TRUE(ui.CurrentWaitWindow()->isVisible());
}

TEST_F(WaitWindowTest, EscapeClosesWhenTheMessageAllowsCancelling) {
  ui.ShowWait("operacao nao permitida");
  // This lowercase text also enables cancelling and shows the hint.
  ASSERT_TRUE(ui.CurrentWaitWindow()->CancelHintVisible());
  PressEscape(ui.CurrentWaitWindow());
  EXPECT_FALSE(ui.WaitShown());
  EXPECT_EQ(WaitWindowsAlive(), 0);
}

TEST_F(WaitWindowTest, EscapeClosesAfterCancellingIsAllowedAndTheNextWindowForbidsIt) {
  ui.ShowWait("x");
  ui.SetWaitCancelAllowed(true);
  EXPECT_TRUE(ui.CurrentWaitWindow()->CancelHintVisible());
  PressEscape(ui.CurrentWaitWindow());
  EXPECT_FALSE(ui.WaitShown());

  // Cancelling is allowed per window: the next window starts with it forbidden and its hint
  // hidden.
  ui.ShowWait("y");
  ASSERT_TRUE(ui.WaitShown());
  EXPECT_FALSE(ui.CurrentWaitWindow()->CancelAllowed());
  EXPECT_FALSE(ui.CurrentWaitWindow()->CancelHintVisible());
  ui.SetWaitCancelAllowed(false);
  EXPECT_FALSE(ui.CurrentWaitWindow()->CancelHintVisible());
}

TEST_F(WaitWindowTest, ClosingWithoutAWindowDoesNothing) {
  ui.CloseWait();
  ui.SetWaitMessage("ignored");
  // These calls do nothing without a window, and the allowance is not carried over to the next
  // ShowWait.
  ui.SetWaitCancelAllowed(true);
  EXPECT_FALSE(ui.WaitShown());
  ui.ShowWait("z");
  EXPECT_FALSE(ui.CurrentWaitWindow()->CancelAllowed());
  ui.CloseWait();
  EXPECT_FALSE(ui.WaitShown());
  EXPECT_EQ(WaitWindowsAlive(), 0);
}

}  // namespace
}  // namespace quenlo::platform
