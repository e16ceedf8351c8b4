#pragma once
// The headless Ui (QUENLO_UI=record): nothing is drawn. Every interaction is
// written to standard error as one line and kept in memory for tests:
//
//   [ui] <what>: <text>                 e.g. "[ui] error: Arquivo não encontrado"
//   [ui] <what> [<caption>]: <text>     when a caption was given
//   [ui] <what> (not shown): <text>     message boxes after EndRun
//
// <what> is information, warning, error, message (plain), question,
// open-file, open-file-chosen, choose, window, preview, wait, wait-message,
// wait-cancel, wait-closed or end-run.
// Line breaks in the text (CR LF, CR or LF) are written as the two
// characters "\n", so each interaction stays on one line.
//
// Questions get their default answer and Choose -1, unless a test queued
// answers beforehand. What would wait for a person follows the variables
// documented in ui.h:
//
//   [ui] open-file: <title>             then, when QUENLO_UI_OPEN_FILE names
//   [ui] open-file-chosen: <path>       a file, the file returned
//   [ui] window [<title>]: <choice>     a modal window answered with the
//                                       QUENLO_UI_CHOICE choice (or its
//                                       default), then left to do its work
//   [ui] window (no such choice) [<title>]: <wanted> (choices: <names>)
//   [ui] preview: <path>                a preview saved as a PDF file
//
// Once the run is ending, message boxes and questions return at once
// (questions answer Cancel, dialogs give nothing, windows and previews are
// not shown), as the Qt implementation does. The wait window's state is
// kept.
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace quenlo::platform {

enum class Interaction { Message, Question, OpenFile, Choose, Window, Preview };

struct RecordedInteraction {
  Interaction what = Interaction::Message;
  MessageKind kind = MessageKind::Plain;  // of a Message
  std::string text;     // message, question, dialog, list, window or preview title
  std::string caption;
  bool shown = true;    // false once the run was ending
  // The file an open-file dialog returned, the text of the choice a window
  // was answered with ("OK" when it offers none), the PDF file a preview was
  // saved as; empty when nothing was answered.
  std::string answer;
};

class RecordingUi final : public Ui {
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
  bool WaitShown() const override { return waitShown_; }

  void SetApplicationFont(const std::string& family, int pointSize) override {
    fontFamily_ = family;
    fontPointSize_ = pointSize;
  }
  void ProcessEvents() override { ++processEventsCalls_; }

  void EndRun() override;
  bool Ending() const override { return ending_; }

  // What was shown or asked, oldest first.
  const std::vector<RecordedInteraction>& Interactions() const { return interactions_; }
  // Texts of the messages only (the common check in tests).
  std::vector<std::string> MessageTexts() const;
  void Clear();

  // Answers handed out before the defaults (and before QUENLO_UI_OPEN_FILE),
  // oldest first.
  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  void QueueOpenFile(std::string path) { files_.push_back(std::move(path)); }
  void QueueChoice(int index) { choices_.push_back(index); }

  // The wait window as a person would see it.
  const std::string& WaitText() const { return waitText_; }  // "" when never shown
  bool WaitCancelAllowed() const { return waitCancelAllowed_; }
  // Every text the wait window showed, oldest first.
  const std::vector<std::string>& WaitHistory() const { return waitHistory_; }
  // Escape on the wait window: closes it when cancelling is allowed.
  // Returns whether it closed.
  bool PressEscapeOnWait();

  int ProcessEventsCalls() const { return processEventsCalls_; }
  // Set by SetApplicationFont; empty and 0 before.
  const std::string& FontFamily() const { return fontFamily_; }
  int FontPointSize() const { return fontPointSize_; }

  // Standard error output can be switched off for noisy tests.
  void SetEcho(bool echo) { echo_ = echo; }

 private:
  void Echo(const std::string& what, const std::string& caption, const std::string& text) const;
  void SetWaitText(const std::string& message);

  std::vector<RecordedInteraction> interactions_;
  std::deque<Answer> answers_;
  std::deque<std::string> files_;
  std::deque<int> choices_;
  bool waitShown_ = false;
  bool waitCancelAllowed_ = false;
  std::string waitText_;
  std::vector<std::string> waitHistory_;
  int processEventsCalls_ = 0;
  std::string fontFamily_;
  int fontPointSize_ = 0;
  bool ending_ = false;
  bool echo_ = true;
};

}  // namespace quenlo::platform
