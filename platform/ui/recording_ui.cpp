/*
 * Implements the headless Ui. Message, question, dialog, window and preview calls add a
 * RecordedInteraction to interactions_ and echo one line to standard error. Answers come first
 * from the queues tests fill, then from the environment variables read at each call, then from
 * defaults. Once EndRun sets ending_, these calls are still recorded but are marked as not shown
 * and return at once. The wait window is only flags and text, and SetWaitText is the shared path
 * that logs each text.
 */
#include "platform/ui/recording_ui.h"

#include <iostream>

#include "platform/ui/recorded_answers.h"
#include "platform/ui/wait_texts.h"

namespace quenlo::platform {
namespace {

// CR LF counts as one break, so "a\r\nb" becomes "a\nb" with one escape, not two.
std::string OneLine(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (text[i] == '\n') {
      out += "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

const char* KindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return "information";
    case MessageKind::Warning: return "warning";
    case MessageKind::Error: return "error";
    case MessageKind::Plain: break;
  }
  return "message";
}

}  // namespace

void RecordingUi::Echo(const std::string& what, const std::string& caption,
                       const std::string& text) const {
  if (!echo_) return;
  std::string line = "[ui] " + what;
  if (!caption.empty()) line += " [" + OneLine(caption) + "]";
  line += ": " + OneLine(text) + "\n";
  std::cerr << line << std::flush;
}

void RecordingUi::Message(const std::string& text, MessageKind kind, const std::string& caption) {
  // The message is recorded even while the run is ending, with shown set to false.
  interactions_.push_back({Interaction::Message, kind, text, caption, !ending_, {}});
  Echo(std::string(KindName(kind)) + (ending_ ? " (not shown)" : ""), caption, text);
}

Answer RecordingUi::Question(const std::string& text, Answer byDefault,
                             const std::string& caption) {
  interactions_.push_back({Interaction::Question, MessageKind::Plain, text, caption, !ending_, {}});
  Echo(ending_ ? "question (not shown)" : "question", caption, text);
  if (ending_) return Answer::Cancel;
  if (answers_.empty()) return byDefault;
  const Answer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::string RecordingUi::OpenFile(const FileDialogOptions& options) {
  interactions_.push_back(
      {Interaction::OpenFile, MessageKind::Plain, options.title, {}, !ending_, {}});
  Echo(ending_ ? "open-file (not shown)" : "open-file", {}, options.title);
  if (ending_) return {};
  std::string path;
  // A queued file takes precedence over QUENLO_UI_OPEN_FILE.
  if (!files_.empty()) {
    path = std::move(files_.front());
    files_.pop_front();
  } else {
    path = RecordedSetting(kOpenFileVariable);
  }
  if (!path.empty()) {
    // This writes to the entry pushed above. A cancelled dialog keeps its answer empty.
    interactions_.back().answer = path;
    Echo("open-file-chosen", {}, path);
  }
  return path;
}

int RecordingUi::Choose(const ChoiceList& list) {
  const std::string text = list.prompt.empty() ? list.title : list.title + ": " + list.prompt;
  interactions_.push_back({Interaction::Choose, MessageKind::Plain, text, {}, !ending_, {}});
  Echo(ending_ ? "choose (not shown)" : "choose", {}, text);
  if (ending_ || choices_.empty()) return -1;
  const int index = choices_.front();
  choices_.pop_front();
  // An index at or past the row count gives -1, and the queued entry is used up either way.
  return index < static_cast<int>(list.rows.size()) ? index : -1;
}

bool RecordingUi::RunModal(ModalWindow& window) {
  // The title is built once, so every branch below records the same entry.
  RecordedInteraction shown{Interaction::Window, MessageKind::Plain, window.ModalTitle(), {}, !ending_, {}};
  if (ending_) {
    interactions_.push_back(shown);
    Echo("window (not shown)", shown.text, "");
    return false;
  }
  const std::vector<ModalChoice> choices = window.ModalChoices();
  int choice = -1;
  if (!choices.empty()) {
    const std::string wanted = RecordedSetting(kChoiceVariable);
    // The window's own default choice goes through the same range check.
    choice = wanted.empty() ? window.ModalDefaultChoice() : FindModalChoice(choices, wanted);
    if (choice < 0 || choice >= static_cast<int>(choices.size())) {
      // A script asking for what the window does not offer gets nothing
      // done rather than a batch it did not ask for.
      std::string names;
      for (const ModalChoice& c : choices) names += (names.empty() ? "" : ", ") + c.name;
      interactions_.push_back(shown);
      Echo("window (no such choice)", shown.text, wanted + " (choices: " + names + ")");
      return false;
    }
  }
  // A window with no choices gets -1, and the recorded answer is "OK".
  shown.answer = choice < 0 ? std::string("OK") : choices[static_cast<std::size_t>(choice)].text;
  interactions_.push_back(shown);
  Echo("window", shown.text, shown.answer);
  // The entry is recorded before AnswerModal runs, so anything the window shows comes after it.
  return window.AnswerModal(choice);
}

void RecordingUi::Preview(PrintPreview& preview) {
  RecordedInteraction shown{Interaction::Preview, MessageKind::Plain, preview.PreviewTitle(), {}, !ending_, {}};
  if (ending_) {
    interactions_.push_back(shown);
    Echo("preview (not shown)", {}, shown.text);
    return;
  }
  // If making the path or saving the PDF throws, nothing is recorded.
  shown.answer = NewPreviewPdfPath(shown.text);
  preview.SavePreviewPdf(shown.answer);
  interactions_.push_back(shown);
  Echo("preview", {}, shown.answer);
}

void RecordingUi::SetWaitText(const std::string& message) {
  waitText_ = WaitDisplayText(message);
  waitHistory_.push_back(waitText_);
  Echo("wait-message", {}, waitText_);
  // Cancelling is only switched on here, never off.
  if (WaitMessageAllowsCancel(message)) SetWaitCancelAllowed(true);
}

void RecordingUi::ShowWait(const std::string& message) {
  // Only the first ShowWait echoes "wait" and resets cancelling to forbidden. Later calls just
  // change the text.
  if (!waitShown_) {
    waitShown_ = true;
    waitCancelAllowed_ = false;
    Echo("wait", {}, WaitDisplayText(message));
  }
  SetWaitText(message);
  ProcessEvents();
}

void RecordingUi::SetWaitMessage(const std::string& message) {
  if (waitShown_) SetWaitText(message);
}

void RecordingUi::SetWaitCancelAllowed(bool allowed) {
  // A change is echoed only when the value differs while the window is shown.
  if (waitShown_ && waitCancelAllowed_ != allowed) {
    waitCancelAllowed_ = allowed;
    Echo("wait-cancel", {}, allowed ? "allowed" : "forbidden");
  }
  ProcessEvents();
}

void RecordingUi::CloseWait() {
  // This counts as an event-processing call even when no wait window is shown.
  ProcessEvents();
  if (!waitShown_) return;
  waitShown_ = false;
  waitCancelAllowed_ = false;
  Echo("wait-closed", {}, waitText_);
}

// Escape closes the window only while cancelling is allowed.
bool RecordingUi::PressEscapeOnWait() {
  if (!waitShown_ || !waitCancelAllowed_) return false;
  waitShown_ = false;
  waitCancelAllowed_ = false;
  Echo("wait-closed", {}, "Escape");
  return true;
}

void RecordingUi::EndRun() {
  // "end-run" is echoed only once, however often EndRun is called.
  if (!ending_) Echo("end-run", {}, "");
  ending_ = true;
}

std::vector<std::string> RecordingUi::MessageTexts() const {
  std::vector<std::string> texts;
  for (const RecordedInteraction& i : interactions_)
    if (i.what == Interaction::Message) texts.push_back(i.text);
  return texts;
}

// Queued answers, wait state, fonts and ending_ are left unchanged.
void RecordingUi::Clear() {
  interactions_.clear();
  waitHistory_.clear();
  processEventsCalls_ = 0;
}

}  // namespace quenlo::platform
