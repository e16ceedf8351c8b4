/*
 * Exercises TimeLog, which measures the time between named steps on an injected ManualClock. It
 * builds a running execution text that gains markers for slow steps, and appends the same lines
 * without markers to an access log file, but only while the log is switched on. A final step shows
 * a totals message through the current UI. Each test calls Start, advances the clock, then adds
 * steps; the expected lines are rebuilt here from the same formats, so any change of layout shows
 * up as a mismatch.
 */
#include "app/time_log.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/path/path.h"
#include "platform/text/cp1252.h"
#include "platform/ui/recording_ui.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using platform::DateTime;
using platform::ManualClock;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A fixed start at ten o'clock makes the time-of-day field of every expected line read
// 10:00:00:zzz plus the advance.
const DateTime kStart = DateTime::Encode(2026, 12, 12, 10, 0, 0, 0);

class TimeLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
  }
  void TearDown() override { platform::SetCurrentUi(nullptr); }

  std::string LogPath() const { return dir / "KPLOGACESSO.LOG"; }

  TempDir dir;
  platform::RecordingUi ui;
  ManualClock clock{kStart};
};

// Every case uses a new clock and log and adds a single step after `ms`. For example, 35 ms on
// "Passo" gives "(00:035 ) 10:00:00:035 > (00:035)  - Passo<<----" in the text, while the file
// gets the same line without the marker, followed by CR LF.
TEST_F(TimeLogTest, WhichStepsAreWrittenAndHowTheirDurationShows) {
  const struct {
    std::int64_t ms;
    const char* step;
    const char* duration;  // nullptr: not written
    const char* marker;
  } cases[] = {
      {10, "Depois Active", nullptr, ""},
      {17, "Depois Active", nullptr, ""},           // 17 ms is not above 17.28 ms
      {18, "Depois Active", "00:018", ""},
      {10, "Inicio Create=", "00:010", ""},          // "=" always writes
      {9, "Passo=", "00:009", ""},                   // above 8.64 ms: seconds and ms
      {8, "Passo=", "008", ""},                      // above 3.456 ms: ms only
      {3, "Passo=", "0:00:003", ""},                 // up to 3.456 ms: last 8 characters
      {0, "Passo=", "0:00:000", ""},
      {34, "Passo", "00:034", ""},
      {35, "Passo", "00:035", "<<----"},             // above 34.56 ms
      {51, "Passo", "00:051", "<<----"},
      {52, "Passo", "00:052", "<<<----"},            // above 51.84 ms
      {864, "Passo", "00:864", "<<<----"},
      {865, "Passo", "00:865", "<<<<----"},          // above 0.864 s
      {2000, "Depois Averba_Documento", "02:000", "<<<<----"},
      {86400, "Passo", "26:400", "<<<<----"},
      {86401, "Passo", "00:01:26:401", "<<<<----"},  // above 86.4 s: the whole time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + " ms " + c.step);
    ManualClock clock(kStart);
    TimeLog log(clock, LogPath());
    log.Start();
    log.SetLigado(true);
    // Removing the file after switching on leaves only this step's line in it for the comparison.
    std::remove(LogPath().c_str());
    clock.Advance(c.ms);
    log.adicionaTempoLogGeral(c.step);
    // The step's elapsed time is counted even when the step is skipped and nothing is written.
    EXPECT_EQ(log.StepTotalMs(), c.ms);
    if (c.duration == nullptr) {
      EXPECT_EQ(log.TextoExecucao(), "");
      EXPECT_FALSE(platform::FileExists(LogPath()));
      continue;
    }
    // The first field is the time since Start as seconds and milliseconds, the second is the
    // clock's time of day, and the third is the step duration in the case's own format.
    const std::string line = "(" + DateTime::FromTotalMilliseconds(c.ms).Format("ss:zzz") +
                             " ) " + clock.Now().Format("hh:nn:ss:zzz") + " > (" + c.duration +
                             ")  - " + c.step;
    EXPECT_EQ(log.TextoExecucao(), "\r" + line + c.marker);
    EXPECT_EQ(ReadFileBytes(LogPath()), line + "\r\n");  // never the marker
  }
}

// The first parenthesis counts from Start and drops minutes, so 61 000 ms shows as 01:000 and 61
// 500 ms as 01:500. The duration field counts from the previous step, so the second step shows
// 00:500 with three markers.
TEST_F(TimeLogTest, StepLineShowsTimeSinceStartAsSecondsAndMilliseconds) {
  TimeLog log(clock, LogPath());
  log.Start();
  clock.Advance(61000);
  log.adicionaTempoLogGeral("Lento");
  clock.Advance(500);
  log.adicionaTempoLogGeral("Rapido");  // 500 ms measured from the previous step
  // 61 s is below the 86.4 s from which the whole time shows.
  EXPECT_EQ(log.TextoExecucao(),
            "\r(01:000 ) 10:01:01:000 > (01:000)  - Lento<<<<----"
            "\r(01:500 ) 10:01:01:500 > (00:500)  - Rapido<<<----");
}

// Both 15 ms steps are skipped, so the text stays empty while StepTotalMs still reaches 30.
TEST_F(TimeLogTest, SkippedStepTimeIsNotCarriedIntoTheNext) {
  TimeLog log(clock, LogPath());
  log.Start();
  clock.Advance(15);
  log.adicionaTempoLogGeral("Pulado");
  clock.Advance(15);
  log.adicionaTempoLogGeral("Tambem pulado");
  EXPECT_EQ(log.TextoExecucao(), "");
  EXPECT_EQ(log.StepTotalMs(), 30);
}

// While the log is off, a skipped step leaves the old file alone, but a step that would be written
// deletes it. Once the log is on, lines are appended, with non-ASCII text stored as single
// Windows-1252 bytes.
TEST_F(TimeLogTest, AccessLogGrowsWhileOnAndIsRemovedWhileOff) {
  WriteFileBytes(LogPath(), "previous run\r\n");
  TimeLog log(clock, LogPath());
  log.Start();

  clock.Advance(5);
  log.adicionaTempoLogGeral("Depois Active");  // skipped: the file stays
  EXPECT_TRUE(platform::FileExists(LogPath()));
  log.adicionaTempoLogGeral("Inicio Create=");  // written while off: removes the file
  EXPECT_FALSE(platform::FileExists(LogPath()));

  log.SetLigado(true);
  clock.Advance(20);
  log.adicionaTempoLogGeral("Um");
  clock.Advance(20);
  log.adicionaTempoLogGeral("Ação");
  EXPECT_EQ(ReadFileBytes(LogPath()),
            "(00:025 ) 10:00:00:025 > (00:020)  - Um\r\n"
            "(00:045 ) 10:00:00:045 > (00:020)  - A\xE7\xE3o\r\n");

  log.SetLigado(false);
  // A write attempted while the log is off deletes the file again.
  log.GravaLogEntrada("qualquer");
  EXPECT_FALSE(platform::FileExists(LogPath()));
}

// The file's folder does not exist, yet no error is reported: the one UI message is the totals
// shown for "*FIM*".
TEST_F(TimeLogTest, AccessLogFailuresAreSilent) {
  TimeLog log(clock, dir / "missing/folder/KPLOGACESSO.LOG");
  log.Start();
  log.SetLigado(true);
  clock.Advance(100);
  log.adicionaTempoLogGeral("Passo");
  log.adicionaTempoLogGeral("*FIM*");
  EXPECT_EQ(ui.MessageTexts().size(), 1u);
}

// "*FIM*" ends the run: its line shows the 100 ms step as a duration instead of a time of day, and
// the total is 20 + 5 + 100 = 125 ms. The steps add up to the whole run, so no sum line is added.
// The file receives the step and total lines but not the final one, and the text is cleared
// afterwards.
TEST_F(TimeLogTest, TotalsWhenTheStepsAccountForTheWholeRun) {
  TimeLog log(clock, LogPath());
  log.Start();
  log.SetLigado(true);
  clock.Advance(20);
  log.adicionaTempoLogGeral("A");
  clock.Advance(5);
  log.adicionaTempoLogGeral("B");
  clock.Advance(100);
  log.adicionaTempoLogGeral("*FIM*");

  EXPECT_EQ(ui.MessageTexts(),
            std::vector<std::string>{
                "\r(00:020 ) 10:00:00:020 > (00:020)  - A"
                "\r\r(00:125 ) 00:00:00:100 > (00:00:00:100)  -  Final ----->>>"
                "\r"
                "\r00:125 - Tempo Total Execução em segundos "});
  EXPECT_EQ(ReadFileBytes(LogPath()),
            "(00:020 ) 10:00:00:020 > (00:020)  - A\r\n"
            "\r00:125 - Tempo Total Execu\xE7\xE3o em segundos \r\n");
  EXPECT_EQ(log.TextoExecucao(), "");
  EXPECT_EQ(ui.FontFamily(), "Tahoma");
  EXPECT_EQ(ui.FontPointSize(), 10);
}

TEST_F(TimeLogTest, TotalsWithLoadTimeAndASumThatDiffers) {
  TimeLog log(clock, LogPath());
  clock.Advance(3);
  // Passing the program start and the current time gives a load time of 3 ms. The steps sum to 60
  // ms against a 63 ms total, so the message adds the load line and the sum of the times.
  log.Start(kStart, clock.Now());  // the clock ticked between the two stamps
  clock.Advance(50);
  log.adicionaTempoLogGeral("Passo");
  clock.Advance(10);
  log.adicionaTempoLogGeral("");  // an empty step ends the log like "*FIM*"

  EXPECT_EQ(ui.MessageTexts(),
            std::vector<std::string>{
                "\r(00:053 ) 10:00:00:053 > (00:050)  - Passo<<----"
                "\r\r(00:063 ) 00:00:00:010 > (00:00:00:010)  -  Final ----->>>"
                "\r"
                "\r00:003 - Carregar o Executavel"
                "\r00:060 - Execução das Rotinas de Inicialização"
                "\r00:063 - Tempo Total Execução em segundos \r\r Soma dos Tempos:00:00:00:060"});
  EXPECT_FALSE(platform::FileExists(LogPath()));  // switched off: nothing on disk
}

// Uses POSIX setenv and unsetenv; the variable is removed afterwards so other tests see the
// default program folder.
TEST(TimeLogPathTest, AccessLogLivesInTheProgramFolder) {
  ::setenv("QUENLO_PROGRAM_DIR", "/opt/quenlo", 1);
  EXPECT_EQ(TimeLog::DefaultAccessLogPath(), "/opt/quenlo/KPLOGACESSO.LOG");
  ::unsetenv("QUENLO_PROGRAM_DIR");
}

}  // namespace
}  // namespace quenlo
