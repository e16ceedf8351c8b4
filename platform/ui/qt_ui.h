#pragma once
// The Ui for people: Qt Widgets message boxes and dialogs, and the wait
// window. Needs a QApplication while anything is shown.
//
// Ending the run makes the running event loop exit; asked before any loop
// runs, the exit is posted so the loop ends as soon as it starts.
// From then on message boxes and questions return at once without showing
// (questions answer Cancel, dialogs give nothing, modal windows and
// previews are not shown). Without a QApplication
// nothing is shown: messages go to standard error, questions answer Cancel.
#include <QPointer>

#include "platform/ui/ui.h"
#include "platform/ui/wait_window.h"

namespace quenlo::platform {

class QtUi final : public Ui {
 public:
  void Message(const std::string& text, MessageKind kind = MessageKind::Plain,
               const std::string& caption = {}) override;
  Answer Question(const std::string& text, Answer byDefault = Answer::Yes,
                  const std::string& caption = {}) override;
  std::string OpenFile(const FileDialogOptions& options) override;
  int Choose(const ChoiceList& list) override;
  bool RunModal(ModalWindow& window) override;
  void Preview(PrintPreview& preview) override;

  void ShowWait(const std::string& message) override;
  void SetWaitMessage(const std::string& message) override;
  void SetWaitCancelAllowed(bool allowed) override;
  void CloseWait() override;
  bool WaitShown() const override { return !wait_.isNull(); }

  void SetApplicationFont(const std::string& family, int pointSize) override;
  void ProcessEvents() override;

  void EndRun() override;
  bool Ending() const override { return ending_; }

  // The wait window while it exists (tests drive it with key and close events).
  WaitWindow* CurrentWaitWindow() const { return wait_.data(); }

 private:
  void ReleaseWaitOnEscape();

  QPointer<WaitWindow> wait_;
  std::string messageFontFamily_;  // empty: the boxes' own font
  int messageFontPointSize_ = 0;
  bool ending_ = false;
};

}  // namespace quenlo::platform
