/*
 * Drives QtUi against real Qt widgets. Before each blocking call a test arms a ModalWatch, whose
 * timer fires inside the dialog's own event loop to inspect and answer it. The tests pin line-feed
 * handling and font size in messages, Question's answer, Choose's row or -1, and RunModal waiting
 * for the person. They also check that EndRun stops the event loop and makes later prompts return
 * at once without showing anything.
 */
#include "platform/ui/qt_ui.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTableWidget>
#include <QTimer>

#include "tests/platform/ui/qt_application.h"

namespace quenlo::platform {
namespace {

using testing::TestApplication;

// Closes whatever modal window is open after `ms`, noting that one was.
class ModalWatch {
 public:
  // A 0 ms single-shot timer fires only once the blocking call runs its nested event loop, so the
  // modal is already active when the lambda looks for it; seen_ is set only if one was found.
  explicit ModalWatch(int ms, std::function<void(QWidget*)> act = {}) : act_(std::move(act)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      seen_ = true;
      if (act_) act_(modal);
      else modal->close();
    });
    timer_.start(ms);
  }
  bool Seen() const { return seen_; }

 private:
  QTimer timer_;
  std::function<void(QWidget*)> act_;
  bool seen_ = false;
};

TEST(QtUiTest, MessageShowsTheTextWithLineFeeds) {
  TestApplication();
  QtUi ui;
  QString shown;
  ModalWatch watch(0, [&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->done(QMessageBox::Ok);
  });
  // Each lone \r becomes a line feed, and \r\n becomes a single one.
  ui.Message("Situação\r\rlinha\r\nfim", MessageKind::Error, "Quenlo");
  EXPECT_TRUE(watch.Seen());
  EXPECT_EQ(shown, QString::fromUtf8("Situação\n\nlinha\nfim"));
}

TEST(QtUiTest, MessageBoxesUseTheApplicationFontTwoPointsLarger) {
  TestApplication();
  const QFont original = QApplication::font();
  QtUi ui;
  ui.SetApplicationFont("Tahoma", 10);
  EXPECT_EQ(QApplication::font().family(), "Tahoma");
  EXPECT_EQ(QApplication::font().pointSize(), 10);
  int boxPointSize = 0;
  ModalWatch watch(0, [&](QWidget* modal) {
    boxPointSize = modal->font().pointSize();
    qobject_cast<QMessageBox*>(modal)->done(QMessageBox::Ok);
  });
  // After SetApplicationFont at 10 points, the box must use 10 + 2 = 12.
  ui.Message("Tempo Total");
  EXPECT_EQ(boxPointSize, 12);
  // The font is application-wide, so it is restored here to keep later tests unaffected.
  QApplication::setFont(original);
}

TEST(QtUiTest, QuestionReturnsTheButtonPressed) {
  TestApplication();
  QtUi ui;
  ModalWatch watch(0, [](QWidget* modal) {
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(ui.Question("Continuar?"), Answer::No);
}

TEST(QtUiTest, EndRunStopsTheEventLoopAndMessagesReturnAtOnce) {
  QApplication& app = TestApplication();
  QtUi ui;
  EXPECT_FALSE(ui.Ending());
  ui.EndRun();  // before the loop runs, as when a start-up step fails
  EXPECT_TRUE(ui.Ending());

  bool loopKeptRunning = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    loopKeptRunning = true;
    QCoreApplication::exit(1);
  });
  // If EndRun had not taken effect, exec would run until this 5 s guard exits with 1 and sets
  // loopKeptRunning.
  guard.start(5000);
  app.exec();
  EXPECT_FALSE(loopKeptRunning);
  guard.stop();

  // This watch only notes whether any modal appears; Seen staying false proves none of the calls
  // below showed a dialog.
  ModalWatch watch(3000);
  ui.Message("depois do fim", MessageKind::Error);
  EXPECT_EQ(ui.Question("Continuar?", Answer::Yes), Answer::Cancel);
  EXPECT_EQ(ui.OpenFile({"Abrir", "", "XML (*.xml)|*.xml"}), "");
  EXPECT_EQ(ui.Choose({"Certificados", {"Nome"}, {{"a"}}}), -1);
  EXPECT_FALSE(watch.Seen());
}

// A modal dialog the person answers; the Ui must wait for the person and
// never answer for them.
class DialogWindow final : public ModalWindow {
 public:
  std::string ModalTitle() const override { return "Janela"; }
  std::vector<ModalChoice> ModalChoices() const override { return {{"all", "Todos"}}; }
  // ExecModal opens a real QDialog and counts each time it is shown.
  bool ExecModal() override {
    ++shown;
    QDialog dialog;
    return dialog.exec() == QDialog::Accepted;
  }
  bool AnswerModal(int) override {
    ADD_FAILURE() << "a person answers this window";
    return true;
  }
  int shown = 0;
};

TEST(QtUiTest, ModalWindowWaitsForThePersonUntilTheRunEnds) {
  TestApplication();
  QtUi ui;
  DialogWindow window;
  {
    ModalWatch accept(50, [](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    EXPECT_TRUE(ui.RunModal(window));
    EXPECT_TRUE(accept.Seen());
  }
  {
    // Closing without accepting makes exec return Rejected, so RunModal returns false.
    ModalWatch close(50);
    EXPECT_FALSE(ui.RunModal(window));
    EXPECT_TRUE(close.Seen());
  }
  EXPECT_EQ(window.shown, 2);
  ui.EndRun();
  QCoreApplication::processEvents();
  // After EndRun, RunModal returns false without calling ExecModal, so shown stays at 2.
  EXPECT_FALSE(ui.RunModal(window));
  EXPECT_EQ(window.shown, 2);
}

TEST(QtUiTest, ChooseReturnsTheChosenRowOrMinusOne) {
  TestApplication();
  QtUi ui;
  const ChoiceList list{"Certificados", {"Série", "Nome"}, {{"01", "A"}, {"02", "B"}, {"03", "C"}}};
  {
    QStringList cells;
    ModalWatch watch(0, [&](QWidget* modal) {
      auto* table = modal->findChild<QTableWidget*>();
      ASSERT_NE(table, nullptr);
      // Column 1 holds the second header, so this collects the rows in the order they were filled.
      for (int r = 0; r < table->rowCount(); ++r) cells << table->item(r, 1)->text();
      table->selectRow(2);
      qobject_cast<QDialog*>(modal)->accept();
    });
    EXPECT_EQ(ui.Choose(list), 2);
    EXPECT_EQ(cells, (QStringList{"A", "B", "C"}));
  }
  {
    ModalWatch watch(0, [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(ui.Choose(list), -1);
  }
  // No watch is armed here, so if a dialog were shown it would block the test.
  EXPECT_EQ(ui.Choose({"Vazia", {"Nome"}, {}}), -1);  // nothing to choose: no dialog
}

TEST(QtUiTest, EndRunStopsTheLoopEvenWithTheWaitWindowOpen) {
  QApplication& app = TestApplication();
  QtUi ui;
  ui.ShowWait("Aguarde");
  bool loopKeptRunning = false;
  // EndRun is called from inside the running loop while the wait window is still open, and exec
  // must still return 0.
  QTimer::singleShot(0, [&] { ui.EndRun(); });  // from inside the running loop
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    loopKeptRunning = true;
    QCoreApplication::exit(1);
  });
  guard.start(5000);
  EXPECT_EQ(app.exec(), 0);
  EXPECT_FALSE(loopKeptRunning);
  ui.CloseWait();
}

}  // namespace
}  // namespace quenlo::platform
