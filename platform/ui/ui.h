#pragma once
// Every interaction with the person at the screen goes through this one
// service: message boxes, questions, the open-file dialog, choosing from a
// list, the wait window, processing pending events and ending the run.
//
// Two implementations exist: Qt Widgets for people, and a recording one
// (QUENLO_UI=record) that writes each message to standard error and answers
// questions with their default, so the program runs headless in tests, in CI
// and from scripts. The program calls the same service either way; only the
// Ui decides whether a person answers or the recording does.
//
// What a recorded run answers, and the variables that steer it:
//
//   QUENLO_UI_CHOICE       the choice a modal window of the program makes
//                          (operation 6's batch window: a product type code
//                          such as "L", or "all"; the choice's shown text
//                          works too, letter case is ignored). Unset or
//                          empty: the window's own default choice. The
//                          window then does its work and closes, as when a
//                          person clicks through it. A choice the window does
//                          not offer closes it without doing anything.
//   QUENLO_UI_OPEN_FILE    the file an open-file dialog returns (operation
//                          3's CT-e file). Unset or empty: the dialog is
//                          cancelled.
//   QUENLO_UI_PREVIEW_DIR  where a print preview is saved as a PDF file
//                          instead of shown (default: the system temp
//                          folder, created when missing). The output gets
//                          the line "[ui] preview: <path of the PDF>".
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quenlo::platform {

enum class MessageKind { Information, Warning, Error, Plain };

enum class Answer { Yes, No, Cancel };

struct FileDialogOptions {
  std::string title;
  std::string initialFolder;
  std::string filter;  // "XML (*.xml)|*.xml|Todos (*.*)|*.*" as the ERP writes it
};

// Rows of a choice list (for example the certificates of a store).
struct ChoiceList {
  std::string title;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::string prompt;  // shown above the list when not empty
};

// A modal window of the program that a person answers (the batch GTIN
// window, the print dialog). The Ui runs it through RunModal.
struct ModalChoice {
  std::string name;  // what QUENLO_UI_CHOICE names ("L", "all")
  std::string text;  // as the window shows it
};

class ModalWindow {
 public:
  virtual ~ModalWindow() = default;
  virtual std::string ModalTitle() const = 0;
  // What may be chosen in the window; empty when it offers no choice.
  virtual std::vector<ModalChoice> ModalChoices() const { return {}; }
  // The index of ModalChoices() the window picks by itself.
  virtual int ModalDefaultChoice() const { return 0; }
  // For a person: shows the window and waits until it closes. True when it
  // was confirmed, false when cancelled or closed.
  virtual bool ExecModal() = 0;
  // For nobody at the screen: does what a person confirming `choice` (an
  // index of ModalChoices(), -1 when it offers none) would do, without
  // waiting for anyone, and leaves the window closed. Returns as ExecModal.
  virtual bool AnswerModal(int choice) = 0;
};

// Pages to preview before printing. The Ui shows them (Qt) or saves them as
// a PDF file (recording) through Preview.
class PrintPreview {
 public:
  virtual ~PrintPreview() = default;
  virtual std::string PreviewTitle() const = 0;
  // Shows the modal preview and waits until it is closed.
  virtual void ExecPreview() = 0;
  // Writes the same pages to a PDF file; failures raise platform::Exception.
  virtual void SavePreviewPdf(const std::string& fileName) = 0;
};

class Ui {
 public:
  virtual ~Ui() = default;

  // Shows a message and waits for the person to close it. Once the run has
  // been asked to end, returns at once without showing anything.
  virtual void Message(const std::string& text, MessageKind kind = MessageKind::Plain,
                       const std::string& caption = {}) = 0;
  // Asks a yes/no question; the recording implementation answers `byDefault`.
  // Once the run is ending nobody is asked and the answer is Cancel.
  virtual Answer Question(const std::string& text, Answer byDefault = Answer::Yes,
                          const std::string& caption = {}) = 0;
  // Chosen file, or empty when cancelled.
  virtual std::string OpenFile(const FileDialogOptions& options) = 0;
  // Index of the chosen row, or -1 when cancelled.
  virtual int Choose(const ChoiceList& list) = 0;
  // Runs a modal window (see ModalWindow) and returns whether it was
  // confirmed. Once the run is ending nothing is shown and the answer is no,
  // which is also all a Ui that shows nothing does.
  virtual bool RunModal(ModalWindow& window) {
    (void)window;
    return false;
  }
  // Previews pages before printing (see PrintPreview). Once the run is
  // ending nothing is shown or saved.
  virtual void Preview(PrintPreview& preview) { (void)preview; }

  // The single wait window.
  virtual void ShowWait(const std::string& message) = 0;
  virtual void SetWaitMessage(const std::string& message) = 0;
  virtual void SetWaitCancelAllowed(bool allowed) = 0;
  virtual void CloseWait() = 0;
  virtual bool WaitShown() const = 0;

  // The application's default font from now on; message boxes use the same
  // family two points larger.
  virtual void SetApplicationFont(const std::string& family, int pointSize) {
    (void)family;
    (void)pointSize;
  }

  // Lets pending window events run (keeps windows responsive in long loops).
  virtual void ProcessEvents() = 0;

  // Asks the run to end: the event loop stops when control returns to it and
  // message boxes from now on return at once.
  virtual void EndRun() = 0;
  virtual bool Ending() const = 0;
};

// The process-wide interface: the recording one when QUENLO_UI=record, else
// the Qt one. Tests may install their own.
Ui& CurrentUi();
void SetCurrentUi(Ui* ui);  // nullptr restores the default choice

}  // namespace quenlo::platform
