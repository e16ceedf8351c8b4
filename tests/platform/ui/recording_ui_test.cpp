/*
 * Specifies RecordingUi, the Ui that never waits for a person. Every interaction is appended to
 * Interactions() and echoed as one "[ui] ..." line on standard error. Answers come first from
 * queued values, then from QUENLO_UI_CHOICE or QUENLO_UI_OPEN_FILE, then from the caller's
 * default. After EndRun nothing is answered, and records are marked not shown. Previews are saved
 * as PDFs in QUENLO_UI_PREVIEW_DIR or the temp folder, and their paths are printed. ScopedEnv and
 * TempDir give each case its own variables and folder.
 */
#include "platform/ui/recording_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform {
namespace {

TEST(RecordingUiTest, WritesOneLinePerInteractionToStandardError) {
  RecordingUi ui;
  ::testing::internal::CaptureStderr();
  // Each \r and \n is echoed as the two characters \n, so the message stays on one stderr line
  // while the record keeps the original text.
  ui.Message("Situação Atípica\r\r\rfalhou\nfim", MessageKind::Error);
  ui.Message("ok", MessageKind::Information, "GNRE");
  ui.Question("Continuar?");
  ui.EndRun();
  // A message after EndRun is still echoed and recorded, but it is tagged "(not shown)".
  ui.Message("tarde", MessageKind::Warning);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[ui] error: Situação Atípica\\n\\n\\nfalhou\\nfim\n"
            "[ui] information [GNRE]: ok\n"
            "[ui] question: Continuar?\n"
            "[ui] end-run: \n"
            "[ui] warning (not shown): tarde\n");
  // Five lines are echoed but only four interactions are kept, and MessageTexts counts the three
  // messages without the question.
  ASSERT_EQ(ui.Interactions().size(), 4u);
  EXPECT_EQ(ui.Interactions()[0].text, "Situação Atípica\r\r\rfalhou\nfim");
  EXPECT_EQ(ui.Interactions()[1].caption, "GNRE");
  EXPECT_TRUE(ui.Interactions()[2].shown);
  EXPECT_FALSE(ui.Interactions()[3].shown);
  EXPECT_EQ(ui.MessageTexts().size(), 3u);
}

TEST(RecordingUiTest, QueuedAnswersComeFirstThenDefaults) {
  RecordingUi ui;
  ui.SetEcho(false);
  ui.QueueAnswer(Answer::No);
  ui.QueueOpenFile("/tmp/a.xml");
  ui.QueueChoice(1);
  // Queues are consumed first-in first-out, one value per call; once a queue is empty, the
  // caller's default answer is returned.
  ui.QueueChoice(5);  // beyond the list: cancelled
  const ChoiceList list{"Certificados", {"Nome"}, {{"a"}, {"b"}}};
  EXPECT_EQ(ui.Question("q", Answer::Yes), Answer::No);
  EXPECT_EQ(ui.Question("q", Answer::Yes), Answer::Yes);
  EXPECT_EQ(ui.Question("q", Answer::No), Answer::No);
  EXPECT_EQ(ui.OpenFile({"Abrir", "", ""}), "/tmp/a.xml");
  EXPECT_EQ(ui.OpenFile({"Abrir", "", ""}), "");
  EXPECT_EQ(ui.Choose(list), 1);
  // Choice 5 is past the two-row list, so Choose returns -1; the next call has an empty queue and
  // also returns -1.
  EXPECT_EQ(ui.Choose(list), -1);
  EXPECT_EQ(ui.Choose(list), -1);
}

TEST(RecordingUiTest, NothingIsAnsweredOnceTheRunEnds) {
  RecordingUi ui;
  ui.SetEcho(false);
  ui.QueueAnswer(Answer::Yes);
  ui.QueueOpenFile("/tmp/a.xml");
  ui.QueueChoice(0);
  // Answers queued before EndRun are ignored afterwards: every prompt returns its cancelled value.
  ui.EndRun();
  EXPECT_TRUE(ui.Ending());
  EXPECT_EQ(ui.Question("q", Answer::Yes), Answer::Cancel);
  EXPECT_EQ(ui.OpenFile({"Abrir", "", ""}), "");
  EXPECT_EQ(ui.Choose({"t", {"c"}, {{"a"}}}), -1);
}

TEST(RecordingUiTest, KeepsTheWaitWindowState) {
  RecordingUi ui;
  ui.SetEcho(false);
  // With no window open, Escape reports nothing closed, and SetWaitMessage leaves no entry in
  // WaitHistory.
  EXPECT_FALSE(ui.PressEscapeOnWait());
  ui.SetWaitMessage("no window yet");
  EXPECT_TRUE(ui.WaitHistory().empty());

  // An empty text is shown as "Aguarde...". Cancelling is allowed only when this text enables it.
  ui.ShowWait("");
  EXPECT_TRUE(ui.WaitShown());
  EXPECT_EQ(ui.WaitText(), "Aguarde...");
  EXPECT_FALSE(ui.WaitCancelAllowed());
  EXPECT_FALSE(ui.PressEscapeOnWait());
  EXPECT_TRUE(ui.WaitShown());

  ui.ShowWait("Operacao Nao Permitida");
  // This message text turns cancelling on, so Escape closes the window.
  EXPECT_TRUE(ui.WaitCancelAllowed());
  EXPECT_TRUE(ui.PressEscapeOnWait());
  EXPECT_FALSE(ui.WaitShown());

  ui.ShowWait("de novo");
  // Each new ShowWait starts with cancelling forbidden again, whatever the previous window
  // allowed.
  EXPECT_FALSE(ui.WaitCancelAllowed());
  ui.SetWaitCancelAllowed(true);
  EXPECT_TRUE(ui.WaitCancelAllowed());
  ui.CloseWait();
  EXPECT_FALSE(ui.WaitShown());
  EXPECT_EQ(ui.WaitHistory(),
            (std::vector<std::string>{"Aguarde...", "Operacao Nao Permitida", "de novo"}));
}

TEST(RecordingUiTest, CurrentUiIsTheRecordingOneUnderTestsAndCanBeReplaced) {
  // CTest runs every test with QUENLO_UI=record.
  const char* mode = std::getenv("QUENLO_UI");
  // The test is skipped unless the run sets QUENLO_UI to record.
  if (mode == nullptr || std::string(mode) != "record") GTEST_SKIP() << "QUENLO_UI is not record";
  Ui& chosen = CurrentUi();
  EXPECT_NE(dynamic_cast<RecordingUi*>(&chosen), nullptr);
  RecordingUi mine;
  SetCurrentUi(&mine);
  EXPECT_EQ(&CurrentUi(), &mine);
  // Passing null drops the override and brings back the Ui chosen from the environment.
  SetCurrentUi(nullptr);
  EXPECT_EQ(&CurrentUi(), &chosen);
}

// A window with three choices, noting how it was answered.
class WindowStub final : public ModalWindow {
 public:
  explicit WindowStub(std::vector<ModalChoice> choices = {{"all", "Todos"}, {"L", "L - Embalagem"}, {"5", "5 - Insumos"}})
      : choices_(std::move(choices)) {}
  std::string ModalTitle() const override { return "Janela"; }
  std::vector<ModalChoice> ModalChoices() const override { return choices_; }
  int ModalDefaultChoice() const override { return 0; }
  // Any call to ExecModal fails the test, so RecordingUi must answer through AnswerModal alone.
  bool ExecModal() override {
    ADD_FAILURE() << "a recorded run must not wait on a window";
    return false;
  }
  bool AnswerModal(int choice) override {
    answered.push_back(choice);
    return true;
  }
  std::vector<int> answered;

 private:
  std::vector<ModalChoice> choices_;
};

struct ChoiceCase {
  const char* name;
  const char* variable;  // QUENLO_UI_CHOICE, null: unset
  // An empty vector means no choice matched, so RunModal must return false and AnswerModal must
  // not be called.
  std::vector<int> answered;
  const char* echoed;
};

// The variable is matched against choice names, and then against shown texts, ignoring case either
// way. Unset or blank selects ModalDefaultChoice, here 0. An unmatched value answers nothing, and
// the echo lists the offered names.
TEST(RecordingUiTest, ModalWindowIsAnsweredWithTheChoiceTheVariableNames) {
  const std::vector<ChoiceCase> cases = {
      {"unset", nullptr, {0}, "[ui] window [Janela]: Todos\n"},
      {"blank", "  ", {0}, "[ui] window [Janela]: Todos\n"},
      {"by name", "L", {1}, "[ui] window [Janela]: L - Embalagem\n"},
      {"by name, other case", "ALL", {0}, "[ui] window [Janela]: Todos\n"},
      {"by shown text", "5 - insumos", {2}, "[ui] window [Janela]: 5 - Insumos\n"},
      {"not offered", "Z", {},
       "[ui] window (no such choice) [Janela]: Z (choices: all, L, 5)\n"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScopedEnv choice("QUENLO_UI_CHOICE", c.variable);
    RecordingUi ui;
    WindowStub window;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ui.RunModal(window), !c.answered.empty());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.echoed);
    EXPECT_EQ(window.answered, c.answered);
    ASSERT_EQ(ui.Interactions().size(), 1u);
    EXPECT_EQ(ui.Interactions()[0].what, Interaction::Window);
    EXPECT_EQ(ui.Interactions()[0].text, "Janela");
  }
}

TEST(RecordingUiTest, WindowWithoutChoicesIsConfirmedAndNothingIsShownOnceTheRunEnds) {
  const testing::ScopedEnv choice("QUENLO_UI_CHOICE", "L");
  RecordingUi ui;
  ui.SetEcho(false);
  WindowStub plain(std::vector<ModalChoice>{});
  EXPECT_TRUE(ui.RunModal(plain));
  // A window that offers no choices is confirmed with AnswerModal(-1) and recorded as "OK".
  EXPECT_EQ(plain.answered, std::vector<int>{-1});
  EXPECT_EQ(ui.Interactions().back().answer, "OK");

  ui.EndRun();
  WindowStub late;
  // After EndRun the window is neither answered nor shown, and RunModal returns false.
  EXPECT_FALSE(ui.RunModal(late));
  EXPECT_TRUE(late.answered.empty());
  EXPECT_FALSE(ui.Interactions().back().shown);
}

struct OpenFileCase {
  const char* name;
  const char* queued;    // a test's queued answer, null: none
  const char* variable;  // QUENLO_UI_OPEN_FILE, null: unset
  std::string returned;
};

TEST(RecordingUiTest, OpenFileReturnsTheFileTheVariableNames) {
  // A queued path beats the variable, and an empty variable counts as cancelled, just like an
  // unset one.
  const std::vector<OpenFileCase> cases = {
      {"unset: cancelled", nullptr, nullptr, ""},
      {"empty: cancelled", nullptr, "", ""},
      {"named", nullptr, "/dados/35261211222333000181570010000000421000000421-cte.XML",
       "/dados/35261211222333000181570010000000421000000421-cte.XML"},
      {"a queued answer comes first", "/fila/a.xml", "/dados/b.xml", "/fila/a.xml"},
  };
  for (const OpenFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScopedEnv file("QUENLO_UI_OPEN_FILE", c.variable);
    RecordingUi ui;
    if (c.queued != nullptr) ui.QueueOpenFile(c.queued);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ui.OpenFile({"Selecione o CTe", "", "Arquivos XML (*.XML)|*.XML"}), c.returned);
    // The open-file-chosen line is echoed only when a path is returned.
    const std::string chosenLine = c.returned.empty() ? "" : "[ui] open-file-chosen: " + c.returned + "\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[ui] open-file: Selecione o CTe\n" + chosenLine);
    EXPECT_EQ(ui.Interactions().back().text, "Selecione o CTe");
    EXPECT_EQ(ui.Interactions().back().answer, c.returned);
  }
  // Once the run is ending the dialog is not shown, whatever the variable says.
  const testing::ScopedEnv file("QUENLO_UI_OPEN_FILE", "/dados/b.xml");
  RecordingUi ui;
  ui.SetEcho(false);
  ui.EndRun();
  EXPECT_EQ(ui.OpenFile({"Selecione o CTe", "", ""}), "");
}

// A preview that writes a marker file where it is told to save its PDF.
class PreviewStub final : public PrintPreview {
 public:
  explicit PreviewStub(std::string title) : title_(std::move(title)) {}
  std::string PreviewTitle() const override { return title_; }
  void ExecPreview() override { ADD_FAILURE() << "a recorded run must not show a preview"; }
  // This writes a small marker file so the test can check that the returned path exists, or it
  // throws when fail is set.
  void SavePreviewPdf(const std::string& fileName) override {
    if (fail) throw Exception("Não foi possível gravar o arquivo PDF: " + fileName);
    std::ofstream(fileName) << "%PDF";
    saved.push_back(fileName);
  }
  bool fail = false;
  std::vector<std::string> saved;

 private:
  std::string title_;
};

TEST(RecordingUiTest, PreviewIsSavedAsAPdfInThePreviewFolderAndItsPathPrinted) {
  namespace fs = std::filesystem;
  testing::TempDir dir;
  // The folder does not exist yet, so Preview must create the missing levels.
  const std::string folder = dir / "novas/previas";  // made when missing
  const testing::ScopedEnv previews("QUENLO_UI_PREVIEW_DIR", folder);
  RecordingUi ui;
  PreviewStub guide("GNRE 0012345");
  PreviewStub escaping("../../fora/x y");
  ::testing::internal::CaptureStderr();
  ui.Preview(guide);
  ui.Preview(guide);
  ui.Preview(escaping);
  const std::string output = ::testing::internal::GetCapturedStderr();

  ASSERT_EQ(guide.saved.size(), 2u);
  ASSERT_EQ(escaping.saved.size(), 1u);
  // Two previews with the same title must get distinct file names, so neither overwrites the
  // other.
  EXPECT_NE(guide.saved[0], guide.saved[1]);
  for (const std::string& file : {guide.saved[0], guide.saved[1], escaping.saved[0]}) {
    // The title with "../" and spaces must still end up directly inside the preview folder.
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(folder)) << file;
    EXPECT_EQ(fs::path(file).extension(), ".pdf");
    EXPECT_TRUE(fs::exists(file));
  }
  // The file name begins with the title, its space turned into '_', followed by '-'.
  EXPECT_TRUE(fs::path(guide.saved[0]).filename().string().starts_with("GNRE_0012345-"));
  EXPECT_EQ(output, "[ui] preview: " + guide.saved[0] + "\n[ui] preview: " + guide.saved[1] +
                        "\n[ui] preview: " + escaping.saved[0] + "\n");
  EXPECT_EQ(ui.Interactions().back().what, Interaction::Preview);
  EXPECT_EQ(ui.Interactions().back().answer, escaping.saved[0]);
}

TEST(RecordingUiTest, PreviewFolderDefaultsToTheSystemTempFolder) {
  testing::TempDir temp;
  const testing::ScopedEnv unset("QUENLO_UI_PREVIEW_DIR", nullptr);
  // With no preview folder set, TMPDIR decides where the PDF goes.
  const testing::ScopedEnv tmp("TMPDIR", temp.Path());
  RecordingUi ui;
  ui.SetEcho(false);
  PreviewStub guide("GNRE");
  ui.Preview(guide);
  ASSERT_EQ(guide.saved.size(), 1u);
  EXPECT_EQ(std::filesystem::path(guide.saved[0]).parent_path(), std::filesystem::path(temp.Path()));
}

TEST(RecordingUiTest, FailedOrLatePreviewPrintsNoPath) {
  testing::TempDir dir;
  const testing::ScopedEnv previews("QUENLO_UI_PREVIEW_DIR", dir.Path());
  RecordingUi ui;
  PreviewStub failing("GNRE");
  failing.fail = true;
  ::testing::internal::CaptureStderr();
  // The exception from SavePreviewPdf propagates, and since no path was saved, nothing is echoed.
  EXPECT_THROW(ui.Preview(failing), Exception);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  // A folder that can't be made is reported before anything is painted.
  testing::WriteFileBytes(dir / "arquivo", "x");
  {
    // A folder beneath a regular file can't be created, so Preview throws before SavePreviewPdf
    // runs.
    const testing::ScopedEnv blocked("QUENLO_UI_PREVIEW_DIR", dir / "arquivo/sub");
    PreviewStub guide("GNRE");
    EXPECT_THROW(ui.Preview(guide), Exception);
    EXPECT_TRUE(guide.saved.empty());
  }

  ui.SetEcho(false);
  ui.EndRun();
  PreviewStub late("GNRE");
  // After EndRun, Preview saves nothing and records the interaction as not shown.
  ui.Preview(late);
  EXPECT_TRUE(late.saved.empty());
  EXPECT_FALSE(ui.Interactions().back().shown);
}

}  // namespace
}  // namespace quenlo::platform
