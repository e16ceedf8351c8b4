#pragma once
// The wait window: a small modeless window telling what a long loop is
// doing. It refuses every close request; Escape is swallowed and, when
// cancelling is allowed, asks its owner to release it. Driven by QtUi only.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;

namespace quenlo::platform {

class WaitWindow final : public QDialog {
  Q_OBJECT

 public:
  // `onEscapeClose` runs when Escape closes the window; the owner must drop
  // the window and release it once control is back in the event loop.
  explicit WaitWindow(std::function<void()> onEscapeClose);

  // Shows the message ("Aguarde..." when empty); the cancel text allows
  // cancelling.
  void SetMessage(const std::string& message);
  void SetCancelAllowed(bool allowed);
  bool CancelAllowed() const { return cancelAllowed_; }

  QString MessageText() const;
  bool CancelHintVisible() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  std::function<void()> onEscapeClose_;
  QLabel* lblMensagem_;
  QLabel* lblCancelar_;
  bool cancelAllowed_ = false;
};

}  // namespace quenlo::platform
