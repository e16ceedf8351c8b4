/*
 * Implements the system clock and sleeper and the process-wide slots that hand out either them or
 * a test's replacement.
 */
#include "platform/clock/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace quenlo::platform {

DateTime SystemClock::Now() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Milliseconds within the current second, taken from the same instant as t.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime::Encode(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ms));
}

std::int64_t SystemClock::TickMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SystemSleeper::SleepMs(std::int64_t ms) {
  // Zero and negative waits return at once.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
SystemClock g_systemClock;
SystemSleeper g_systemSleeper;
Clock* g_clock = nullptr;
Sleeper* g_sleeper = nullptr;
}  // namespace

// A null slot falls back to the system implementation.
Clock& DefaultClock() { return g_clock ? *g_clock : g_systemClock; }
Sleeper& DefaultSleeper() { return g_sleeper ? *g_sleeper : g_systemSleeper; }
void SetDefaultClock(Clock* clock) { g_clock = clock; }
void SetDefaultSleeper(Sleeper* sleeper) { g_sleeper = sleeper; }

}  // namespace quenlo::platform
