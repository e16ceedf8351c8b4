#include "platform/ui/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <cstdio>

#include "platform/path/path.h"
#include "platform/ui/choice_dialog.h"
#include "platform/ui/file_filter.h"

namespace quenlo::platform {
namespace {

// Message texts of the ERP break lines with CR or CR LF; Qt wants LF.
QString ToQtText(const std::string& text) {
  QString out = QString::fromStdString(text);
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

QString Caption(const std::string& caption) {
  return caption.empty() ? QCoreApplication::applicationName() : QString::fromStdString(caption);
}

// Widgets need a QApplication; without one (a failure before it exists)
// messages go to standard error instead of crashing the run.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QMessageBox::Icon IconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Plain: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void QtUi::Message(const std::string& text, MessageKind kind, const std::string& caption) {
  if (ending_) return;
  if (!HaveWidgets()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  QMessageBox box(IconOf(kind), Caption(caption), ToQtText(text), QMessageBox::Ok);
  if (!messageFontFamily_.empty())
    box.setFont(QFont(QString::fromStdString(messageFontFamily_), messageFontPointSize_));
  box.exec();
}

Answer QtUi::Question(const std::string& text, Answer byDefault, const std::string& caption) {
  if (ending_ || !HaveWidgets()) return Answer::Cancel;
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (byDefault == Answer::Cancel) buttons |= QMessageBox::Cancel;
  QMessageBox box(QMessageBox::Question, Caption(caption), ToQtText(text), buttons);
  box.setDefaultButton(byDefault == Answer::Yes  ? QMessageBox::Yes
                       : byDefault == Answer::No ? QMessageBox::No
                                                 : QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

std::string QtUi::OpenFile(const FileDialogOptions& options) {
  if (ending_ || !HaveWidgets()) return {};
  const QString chosen = QFileDialog::getOpenFileName(
      nullptr, QString::fromStdString(options.title),
      QString::fromStdString(options.initialFolder.empty() ? std::string()
                                                           : ToNativePath(options.initialFolder)),
      QString::fromStdString(ToQtFileFilter(options.filter)));
  return chosen.toStdString();
}

int QtUi::Choose(const ChoiceList& list) {
  if (ending_ || !HaveWidgets()) return -1;
  return RunChoiceDialog(list);
}

// Without widgets the window or preview itself reports that it can't be
// shown.
bool QtUi::RunModal(ModalWindow& window) {
  if (ending_) return false;
  return window.ExecModal();
}

void QtUi::Preview(PrintPreview& preview) {
  if (ending_) return;
  preview.ExecPreview();
}

void QtUi::ShowWait(const std::string& message) {
  if (!HaveWidgets()) return;
  if (wait_.isNull()) {
    // A minimised application comes back so the wait window is seen.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible() && window->isMinimized()) window->showNormal();
    wait_ = new WaitWindow([this] { ReleaseWaitOnEscape(); });
    wait_->SetCancelAllowed(false);
    wait_->SetMessage(message);
    wait_->show();
  } else {
    wait_->SetMessage(message);
  }
  wait_->raise();
  wait_->activateWindow();
  ProcessEvents();
}

void QtUi::SetWaitMessage(const std::string& message) {
  if (!wait_.isNull()) wait_->SetMessage(message);
}

void QtUi::SetWaitCancelAllowed(bool allowed) {
  if (!wait_.isNull()) wait_->SetCancelAllowed(allowed);
  ProcessEvents();
}

void QtUi::CloseWait() {
  ProcessEvents();
  if (wait_.isNull()) return;
  delete wait_.data();
  wait_.clear();
}

void QtUi::ReleaseWaitOnEscape() {
  // Called from the window's own key handler: hide it now, delete it once
  // control is back in the event loop.
  WaitWindow* window = wait_.data();
  wait_.clear();
  if (window == nullptr) return;
  window->hide();
  window->deleteLater();
}

void QtUi::SetApplicationFont(const std::string& family, int pointSize) {
  messageFontFamily_ = family;
  messageFontPointSize_ = pointSize + 2;
  if (HaveWidgets()) QApplication::setFont(QFont(QString::fromStdString(family), pointSize));
}

void QtUi::ProcessEvents() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

void QtUi::EndRun() {
  ending_ = true;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  // exit() rather than quit(): quit may be refused by a window that refuses
  // to close (the wait window does). Outside any event loop the request is
  // posted, so the loop ends as soon as it starts.
  if (QThread::currentThread()->loopLevel() > 0)
    QCoreApplication::exit(0);
  else
    QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace quenlo::platform
