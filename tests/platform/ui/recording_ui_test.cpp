#include "platform/ui/recording_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quenlo::platform {
namespace {

TEST(RecordingUiTest, WritesOneLinePerInteractionToStandardError) {
  RecordingUi ui;
  ::testing::internal::CaptureStderr();
  ui.Message("Situação Atípica\r\r\rfalhou\nfim", MessageKind::Error);
  ui.Message("ok", MessageKind::Information, "GNRE");
  ui.Question("Continuar?");
  ui.EndRun();
  ui.Message("tarde", MessageKind::Warning);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[ui] error: Situação Atípica\\n\\n\\nfalhou\\nfim\n"
            "[ui] information [GNRE]: ok\n"
            "[ui] question: Continuar?\n"
            "[ui] end-run: \n"
            "[ui] warning (not shown): tarde\n");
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
  ui.QueueChoice(5);  // beyond the list: cancelled
  const ChoiceList list{"Certificados", {"Nome"}, {{"a"}, {"b"}}};
  EXPECT_EQ(ui.Question("q", Answer::Yes), Answer::No);
  EXPECT_EQ(ui.Question("q", Answer::Yes), Answer::Yes);
  EXPECT_EQ(ui.Question("q", Answer::No), Answer::No);
  EXPECT_EQ(ui.OpenFile({"Abrir", "", ""}), "/tmp/a.xml");
  EXPECT_EQ(ui.OpenFile({"Abrir", "", ""}), "");
  EXPECT_EQ(ui.Choose(list), 1);
  EXPECT_EQ(ui.Choose(list), -1);
  EXPECT_EQ(ui.Choose(list), -1);
}

TEST(RecordingUiTest, NothingIsAnsweredOnceTheRunEnds) {
  RecordingUi ui;
  ui.SetEcho(false);
  ui.QueueAnswer(Answer::Yes);
  ui.QueueOpenFile("/tmp/a.xml");
  ui.QueueChoice(0);
  ui.EndRun();
  EXPECT_TRUE(ui.Ending());
  EXPECT_EQ(ui.Question("q", Answer::Yes), Answer::Cancel);
  EXPECT_EQ(ui.OpenFile({"Abrir", "", ""}), "");
  EXPECT_EQ(ui.Choose({"t", {"c"}, {{"a"}}}), -1);
}

TEST(RecordingUiTest, KeepsTheWaitWindowState) {
  RecordingUi ui;
  ui.SetEcho(false);
  EXPECT_FALSE(ui.PressEscapeOnWait());
  ui.SetWaitMessage("no window yet");
  EXPECT_TRUE(ui.WaitHistory().empty());

  ui.ShowWait("");
  EXPECT_TRUE(ui.WaitShown());
  EXPECT_EQ(ui.WaitText(), "Aguarde...");
  EXPECT_FALSE(ui.WaitCancelAllowed());
  EXPECT_FALSE(ui.PressEscapeOnWait());
  EXPECT_TRUE(ui.WaitShown());

  ui.ShowWait("Operacao Nao Permitida");
  EXPECT_TRUE(ui.WaitCancelAllowed());
  EXPECT_TRUE(ui.PressEscapeOnWait());
  EXPECT_FALSE(ui.WaitShown());

  ui.ShowWait("de novo");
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
  if (mode == nullptr || std::string(mode) != "record") GTEST_SKIP() << "QUENLO_UI is not record";
  Ui& chosen = CurrentUi();
  EXPECT_NE(dynamic_cast<RecordingUi*>(&chosen), nullptr);
  RecordingUi mine;
  SetCurrentUi(&mine);
  EXPECT_EQ(&CurrentUi(), &mine);
  SetCurrentUi(nullptr);
  EXPECT_EQ(&CurrentUi(), &chosen);
}

}  // namespace
}  // namespace quenlo::platform
