/*
 * Sleeps long waits in short slices and lets the window's events run between them.
 */
#include "app/gnre/espera_atendendo_janela.h"

#include <algorithm>

#include "platform/ui/ui.h"

namespace quenlo {

void TEsperaAtendendoJanela::SleepMs(std::int64_t ms) {
  platform::Sleeper& base = base_ ? *base_ : platform::DefaultSleeper();
  if (ms <= kFatiaMs) {
    base.SleepMs(ms);
    return;
  }
  platform::Ui& ui = platform::CurrentUi();
  // Stops once the UI is ending, and the last slice may be shorter: 250 ms sleeps 100, then 100,
  // then 50.
  for (std::int64_t falta = ms; falta > 0 && !ui.Ending(); falta -= kFatiaMs) {
    base.SleepMs(std::min(falta, kFatiaMs));
    ui.ProcessEvents();
  }
}

}  // namespace quenlo
