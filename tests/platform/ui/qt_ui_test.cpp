#include "platform/ui/qt_ui.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include "tests/platform/ui/qt_application.h"

namespace quenlo::platform {
namespace {

using testing::TestApplication;

// Closes whatever modal window is open after `ms`, noting that one was.
class ModalWatch {
 public:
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
  ui.Message("Situação\r\rlinha\r\nfim", MessageKind::Error, "Quenlo");
  EXPECT_TRUE(watch.Seen());
  EXPECT_EQ(shown, QString::fromUtf8("Situação\n\nlinha\nfim"));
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
  guard.start(5000);
  app.exec();
  EXPECT_FALSE(loopKeptRunning);
  guard.stop();

  ModalWatch watch(3000);
  ui.Message("depois do fim", MessageKind::Error);
  EXPECT_EQ(ui.Question("Continuar?", Answer::Yes), Answer::Cancel);
  EXPECT_EQ(ui.OpenFile({"Abrir", "", "XML (*.xml)|*.xml"}), "");
  EXPECT_EQ(ui.Choose({"Certificados", {"Nome"}, {{"a"}}}), -1);
  EXPECT_FALSE(watch.Seen());
}

}  // namespace
}  // namespace quenlo::platform
