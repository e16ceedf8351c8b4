#pragma once
// Time is read and waited for through these two services so that tests can
// drive it without sleeping.
#include <cstdint>
#include <memory>

#include "platform/text/datetime.h"

namespace quenlo::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time.
  virtual DateTime Now() const = 0;
  // Milliseconds of a monotonic counter (for durations).
  virtual std::int64_t TickMs() const = 0;
};

class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void SleepMs(std::int64_t ms) = 0;
};

class SystemClock final : public Clock {
 public:
  DateTime Now() const override;
  std::int64_t TickMs() const override;
};

class SystemSleeper final : public Sleeper {
 public:
  void SleepMs(std::int64_t ms) override;
};

// A clock that stands still until told to move; sleeping on the paired
// sleeper advances it. For tests.
class ManualClock final : public Clock, public Sleeper {
 public:
  explicit ManualClock(DateTime start) : now_ms_(start.TotalMilliseconds()) {}
  DateTime Now() const override { return DateTime::FromTotalMilliseconds(now_ms_); }
  std::int64_t TickMs() const override { return tick_ms_; }
  void SleepMs(std::int64_t ms) override { Advance(ms); }
  void Advance(std::int64_t ms) {
    now_ms_ += ms;
    tick_ms_ += ms;
    slept_ms_ += ms;
  }
  std::int64_t SleptMs() const { return slept_ms_; }

 private:
  std::int64_t now_ms_;
  std::int64_t tick_ms_ = 1000;
  std::int64_t slept_ms_ = 0;
};

// The process-wide clock and sleeper; tests may replace them.
Clock& DefaultClock();
Sleeper& DefaultSleeper();
void SetDefaultClock(Clock* clock);      // nullptr restores the system clock
void SetDefaultSleeper(Sleeper* sleeper);

}  // namespace quenlo::platform
