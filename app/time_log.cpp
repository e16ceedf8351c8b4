/*
 * Keeps millisecond stamps for start, load and the last step, measures each step against the last
 * and accumulates the steps' total. adicionaTempoLogGeral writes lines for slow or "="-ended steps
 * to memory and, through GravaLogEntrada, to the access log; the final call adds load,
 * initialisation and total lines, shows everything in a message box and clears the kept text.
 */
#include "app/time_log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/funcoes.h"
#include "platform/path/path.h"
#include "platform/text/cp1252.h"
#include "platform/ui/ui.h"

namespace quenlo {
namespace {

// Thresholds in days scale by this factor: 2e-7 days is 17.28 ms, 0.001 days is 86400 ms.
constexpr double kMsPerDay = 86400000.0;

// True when a duration in milliseconds is above a threshold given in days.
bool Above(std::int64_t ms, double days) { return static_cast<double>(ms) > days * kMsPerDay; }

std::string Digits(std::int64_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

// A duration shown as a time of day: "ss:zzz" and "hh:mm:ss:zzz".
std::int64_t TimeOfDayMs(std::int64_t ms) {
  // The sign is dropped and whole days wrap: 90061001 ms gives 3661001, which HhMmSsZzz shows as
  // "01:01:01:001".
  return std::llabs(ms) % static_cast<std::int64_t>(kMsPerDay);
}

std::string SsZzz(std::int64_t ms) {
  const std::int64_t t = TimeOfDayMs(ms);
  // Only seconds within the minute: 61234 ms shows as "01:234".
  return Digits(t / 1000 % 60, 2) + ":" + Digits(t % 1000, 3);
}

std::string HhMmSsZzz(std::int64_t ms) {
  const std::int64_t t = TimeOfDayMs(ms);
  return Digits(t / 3600000, 2) + ":" + Digits(t / 60000 % 60, 2) + ":" + SsZzz(t);
}

std::string StepDuration(std::int64_t ms) {
  const std::string full = HhMmSsZzz(ms);
  // Over 86400 ms the full text; over 8.64 ms a DireitaTexto of 6 characters, over 3.456 ms one of
  // 3, otherwise one of 8.
  if (Above(ms, 0.001)) return full;
  if (Above(ms, 1e-7)) return DireitaTexto(full, 6);
  if (Above(ms, 4e-8)) return DireitaTexto(full, 3);
  return DireitaTexto(full, 8);
}

const char* Marker(std::int64_t ms) {
  // Over 864 ms, over 51.84 ms and over 34.56 ms get longer to shorter markers; shorter steps get
  // none.
  if (Above(ms, 1e-5)) return "<<<<----";
  if (Above(ms, 6e-7)) return "<<<----";
  if (Above(ms, 4e-7)) return "<<----";
  return "";
}

}  // namespace

TimeLog::TimeLog(const platform::Clock& clock, std::string accessLogPath)
    : clock_(clock), accessLogPath_(std::move(accessLogPath)) {}

std::string TimeLog::DefaultAccessLogPath() {
  return platform::JoinPath(platform::ProgramFolder(), "KPLOGACESSO.LOG");
}

void TimeLog::Start() {
  // Three separate clock reads, so the stamps can differ by the time between them.
  startMs_ = clock_.Now().TotalMilliseconds();
  loadMs_ = clock_.Now().TotalMilliseconds();
  lastStepMs_ = clock_.Now().TotalMilliseconds();
  stepTotalMs_ = 0;
  runText_.clear();
}

void TimeLog::Start(platform::DateTime startStamp, platform::DateTime loadStamp) {
  startMs_ = startStamp.TotalMilliseconds();
  loadMs_ = loadStamp.TotalMilliseconds();
  lastStepMs_ = loadMs_;
  stepTotalMs_ = 0;
  runText_.clear();
}

void TimeLog::adicionaTempoLogGeral(std::string_view mensagem) {
  if (mensagem.empty() || mensagem == "*FIM*") {
    adicionaTempoLogGeralFinal(mensagem);
    return;
  }
  const platform::DateTime now = clock_.Now();
  const std::int64_t nowMs = now.TotalMilliseconds();
  const std::int64_t stepMs = nowMs - lastStepMs_;
  stepTotalMs_ += stepMs;
  // Written when the step exceeds 17.28 ms or DireitaTexto(mensagem, 1) is "="; the line holds
  // seconds since start, the clock time and the step's duration.
  if (Above(stepMs, 2e-7) || DireitaTexto(mensagem, 1) == "=") {
    const platform::DateParts clockTime = now.Parts();
    const std::string line =
        "(" + SsZzz(nowMs - startMs_) + " ) " + Digits(clockTime.hour, 2) + ":" +
        Digits(clockTime.minute, 2) + ":" + Digits(clockTime.second, 2) + ":" +
        Digits(clockTime.millisecond, 3) + " > " + "(" + StepDuration(stepMs) + ") " + " - " +
        std::string(mensagem);
    // The marker goes only into the in-memory text; the access log gets the bare line.
    runText_ += "\r" + line + Marker(stepMs);
    GravaLogEntrada(line);
  }
  // Also for a skipped step, so its time isn't carried into the next one.
  lastStepMs_ = nowMs;
}

void TimeLog::adicionaTempoLogGeralFinal(std::string_view) {
  const std::int64_t nowMs = clock_.Now().TotalMilliseconds();
  const std::int64_t stepMs = nowMs - lastStepMs_;
  stepTotalMs_ += stepMs;
  const std::string finalLine = "(" + SsZzz(nowMs - startMs_) + " ) " + HhMmSsZzz(stepMs) +
                                " > " + "(" + HhMmSsZzz(stepMs) + ") " + " - " +
                                " Final ----->>>";
  runText_ += "\r\r" + finalLine;

  // The sum shows only when the steps' total differs from the elapsed time, as when Start took the
  // last-step stamp from the load stamp.
  const std::string sum =
      stepTotalMs_ != nowMs - startMs_ ? "\r\r Soma dos Tempos:" + HhMmSsZzz(stepTotalMs_) : "";
  std::string message = runText_ + "\r";
  // These lines appear only when load and start stamps differ; SsZzz drops the sign of startMs_ -
  // loadMs_.
  if (loadMs_ != startMs_) {
    const std::string load = "\r" + SsZzz(startMs_ - loadMs_) + " - Carregar o Executavel";
    const std::string init =
        "\r" + SsZzz(nowMs - loadMs_) + " - Execução das Rotinas de Inicialização";
    message += load;
    GravaLogEntrada(load);
    message += init;
    GravaLogEntrada(init);
  }
  const std::string total =
      "\r" + SsZzz(nowMs - startMs_) + " - Tempo Total Execução em segundos " + sum;
  message += total;
  GravaLogEntrada(total);

  platform::CurrentUi().SetApplicationFont("Tahoma", 10);
  platform::CurrentUi().Message(message, platform::MessageKind::Plain);
  // Only the kept text is cleared; the step total and stamps stay until the next Start.
  runText_.clear();
}

void TimeLog::GravaLogEntrada(std::string_view mensagem) {
  const std::string path = platform::ResolveCase(accessLogPath_);
  if (!ligado_) {
    // While switched off, each call deletes any existing access log instead of writing.
    if (platform::FileExists(path)) std::remove(path.c_str());
    return;
  }
  // Opened in binary so the CR LF written below isn't translated; the text goes out as CP1252.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return;  // the access log never fails visibly
  out << platform::Utf8ToCp1252(mensagem) << "\r\n";
}

}  // namespace quenlo
