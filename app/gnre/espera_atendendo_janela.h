#pragma once
// The GNRE component's waits as the window runs them: the result consult
// sleeps the window thread for seconds (the first wait and each retry
// interval), so a long wait is slept in short slices with the window's
// events let through between them, and Escape still closes the window.
#include <cstdint>

#include "platform/clock/clock.h"

namespace quenlo {

class TEsperaAtendendoJanela final : public platform::Sleeper {
 public:
  // Longest sleep without letting the window's events run.
  static constexpr std::int64_t kFatiaMs = 100;

  // Sleeps on `base`, or on platform::DefaultSleeper() (asked at each call)
  // when none is given.
  explicit TEsperaAtendendoJanela(platform::Sleeper* base = nullptr) : base_(base) {}

  // Sleeps `ms` on `base` in slices of at most kFatiaMs, processing the
  // window's events after each; returns early once the run is ending. A
  // wait of at most one slice (the send thread's polling) is slept whole,
  // without events.
  void SleepMs(std::int64_t ms) override;

 private:
  platform::Sleeper* base_;
};

}  // namespace quenlo
