#pragma once
// The run's time log: routines mark their main steps; slow steps are kept in
// memory (with markers for the slowest), written to the access log
// KPLOGACESSO.LOG beside the program while the ERP has the log switched on,
// and shown with the totals at the end of the run. With the switch off the
// access log is removed instead, so nothing stays on disk.
//
// Times are read from the injected clock in whole milliseconds, so the
// thresholds (given in days by the ERP's conventions) compare exactly.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"

namespace quenlo {

class TimeLog {
 public:
  explicit TimeLog(const platform::Clock& clock, std::string accessLogPath = DefaultAccessLogPath());

  // "KPLOGACESSO.LOG" in the program folder.
  static std::string DefaultAccessLogPath();

  // Takes the start, load and last-step stamps from the clock, one after the
  // other, and zeroes the step total.
  void Start();
  // The same with stamps taken elsewhere (the last-step stamp is the load stamp).
  void Start(platform::DateTime startStamp, platform::DateTime loadStamp);

  void SetLigado(bool ligado) { ligado_ = ligado; }
  bool Ligado() const { return ligado_; }

  // Records one step; "*FIM*" or an empty text shows the totals instead.
  void adicionaTempoLogGeral(std::string_view mensagem);
  // Shows the run's steps with the totals in a message box and clears them.
  void adicionaTempoLogGeralFinal(std::string_view mensagem = {});
  // One line appended to the access log while switched on (failures are
  // ignored); while switched off, removes the access log.
  void GravaLogEntrada(std::string_view mensagem);

  // The written step lines of the run, each after a CR, with markers.
  const std::string& TextoExecucao() const { return runText_; }
  std::int64_t StepTotalMs() const { return stepTotalMs_; }
  const std::string& AccessLogPath() const { return accessLogPath_; }

 private:
  const platform::Clock& clock_;
  std::string accessLogPath_;
  std::int64_t startMs_ = 0;
  std::int64_t loadMs_ = 0;
  std::int64_t lastStepMs_ = 0;
  std::int64_t stepTotalMs_ = 0;
  std::string runText_;
  bool ligado_ = false;
};

}  // namespace quenlo
