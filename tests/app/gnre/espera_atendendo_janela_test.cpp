// The window's waits: long ones in slices with the window's events between
// them, cut short once the run ends (Escape closed the window).
#include "app/gnre/espera_atendendo_janela.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/recording_ui.h"

namespace quenlo::testing {
namespace {

// Records each slice; ends the run after `fimApos` slices when set.
class SonoGravado : public platform::Sleeper {
 public:
  explicit SonoGravado(platform::Ui& ui) : ui_(ui) {}
  void SleepMs(std::int64_t ms) override {
    fatias.push_back(ms);
    if (fimApos > 0 && static_cast<int>(fatias.size()) == fimApos) ui_.EndRun();
  }
  std::vector<std::int64_t> fatias;
  int fimApos = 0;

 private:
  platform::Ui& ui_;
};

class EsperaAtendendoJanelaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
  }
  void TearDown() override { platform::SetCurrentUi(nullptr); }
  platform::RecordingUi ui;
  SonoGravado sono{ui};
  TEsperaAtendendoJanela espera{&sono};
};

TEST_F(EsperaAtendendoJanelaTest, LongWaitsAreSlicedWithTheWindowsEventsBetween) {
  struct Caso {
    std::int64_t ms;
    std::vector<std::int64_t> fatias;
    int eventos;
  } casos[] = {
      {50, {50}, 0},  // the send thread's polling: slept whole
      {100, {100}, 0},
      {250, {100, 100, 50}, 3},
      {1000, std::vector<std::int64_t>(10, 100), 10},
      {0, {0}, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ms);
    sono.fatias.clear();
    const int antes = ui.ProcessEventsCalls();
    espera.SleepMs(c.ms);
    EXPECT_EQ(sono.fatias, c.fatias);
    EXPECT_EQ(ui.ProcessEventsCalls() - antes, c.eventos);
  }
}

TEST_F(EsperaAtendendoJanelaTest, AnEndedRunStopsTheWait) {
  sono.fimApos = 3;
  espera.SleepMs(60'000);
  EXPECT_EQ(sono.fatias.size(), 3u);
  sono.fatias.clear();
  espera.SleepMs(5'000);  // already ending: no wait at all
  EXPECT_TRUE(sono.fatias.empty());
}

}  // namespace
}  // namespace quenlo::testing
