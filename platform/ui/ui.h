#pragma once
// Every interaction with the person at the screen goes through this one
// service: message boxes, questions, the open-file dialog, choosing from a
// list, the wait window, processing pending events and ending the run.
//
// Two implementations exist: Qt Widgets for people, and a recording one
// (QUENLO_UI=record) that writes each message to standard error and answers
// questions with their default, so the program runs headless in tests.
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
