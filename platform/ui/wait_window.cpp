/*
 * Builds the modeless wait dialog: a large, centred, word-wrapped message label above a grey strip
 * that hints at cancelling with Escape. The strip stays hidden until cancelling is allowed.
 * SetMessage sends its text through the shared wait rules, so setting the cancel text also reveals
 * the strip. Every way of closing is absorbed: closeEvent ignores the request, reject does
 * nothing, and Escape only runs the owner's callback when cancelling is allowed.
 */
#include "platform/ui/wait_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/wait_texts.h"

namespace quenlo::platform {
namespace {

// Pixel sizes, unlike point sizes, do not scale with the screen's DPI, so the text keeps the same
// size on screen.
QFont PixelFont(const char* family, int pixels, bool bold = false) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

// CustomizeWindowHint with only the title and min/max hints gives a title bar without a close
// button. With no parent, the dialog is a top-level window.
WaitWindow::WaitWindow(std::function<void()> onEscapeClose)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinMaxButtonsHint),
      onEscapeClose_(std::move(onEscapeClose)) {
  setObjectName(QStringLiteral("frmeAguarde"));
  setWindowTitle(QString::fromUtf8(kWaitCaption));
  setModal(false);
  setFont(PixelFont("Tahoma", 11));

  lblMensagem_ = new QLabel(QString::fromUtf8(kWaitInitialText), this);
  lblMensagem_->setObjectName(QStringLiteral("lblMensagem"));
  lblMensagem_->setFont(PixelFont("Tahoma", 33));
  lblMensagem_->setAlignment(Qt::AlignCenter);
  lblMensagem_->setWordWrap(true);

  lblCancelar_ = new QLabel(QString::fromUtf8(kWaitCancelHint), this);
  lblCancelar_->setObjectName(QStringLiteral("lblCancelar"));
  lblCancelar_->setFont(PixelFont("Arial", 13, true));
  lblCancelar_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblCancelar_->setFixedHeight(22);
  lblCancelar_->setAutoFillBackground(true);
  QPalette strip = lblCancelar_->palette();
  strip.setColor(QPalette::Window, QColor(128, 128, 128));
  strip.setColor(QPalette::WindowText, Qt::white);
  lblCancelar_->setPalette(strip);
  // The strip stays hidden until SetCancelAllowed(true). Because the message label has stretch 1
  // in the layout, it fills the whole height meanwhile.
  lblCancelar_->setVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(lblMensagem_, 1);
  layout->addWidget(lblCancelar_);

  resize(700, 131);
  // Centres the window on the primary screen's available area. For an area whose centre is (960,
  // 520), the 700×131 window's top-left lands near (611, 455). With no screen, the window keeps
  // its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void WaitWindow::SetMessage(const std::string& message) {
  lblMensagem_->setText(QString::fromStdString(WaitDisplayText(message)));
  // This call can only turn cancelling on. A later ordinary message leaves it on; turning it off
  // takes SetCancelAllowed(false).
  if (WaitMessageAllowsCancel(message)) SetCancelAllowed(true);
}

void WaitWindow::SetCancelAllowed(bool allowed) {
  cancelAllowed_ = allowed;
  lblCancelar_->setVisible(allowed);
}

QString WaitWindow::MessageText() const { return lblMensagem_->text(); }

// isVisibleTo checks visibility relative to the window, so this is true as soon as the strip is
// allowed, even before the window itself is shown.
bool WaitWindow::CancelHintVisible() const { return lblCancelar_->isVisibleTo(this); }

void WaitWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void WaitWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QDialog::keyPressEvent(event);
    return;
  }
  // Escape is accepted in every case, so it never reaches QDialog's default handling.
  event->accept();
  if (cancelAllowed_ && onEscapeClose_) onEscapeClose_();
}

// The dialog's own Escape and close paths end here; the window stays.
void WaitWindow::reject() {}

}  // namespace quenlo::platform
