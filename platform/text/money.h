#pragma once
// Money as the ERP keeps it: a 64-bit count of ten-thousandths.
#include <cmath>
#include <compare>
#include <cstdint>
#include <string>

#include "platform/text/number.h"

namespace quenlo::platform {

struct Money {
  std::int64_t units = 0;  // amount * 10000

  static constexpr std::int64_t kScale = 10000;
  static Money FromUnits(std::int64_t u) { return Money{u}; }
  // Rounds half away from zero to four places.
  static Money FromDouble(double value) {
    return Money{static_cast<std::int64_t>(std::llround(RoundHalfAway(value, 4) * kScale))};
  }
  double ToDouble() const { return static_cast<double>(units) / kScale; }
  bool IsPresent() const { return units > 0; }

  friend bool operator==(Money a, Money b) { return a.units == b.units; }
  friend auto operator<=>(Money a, Money b) { return a.units <=> b.units; }
  friend Money operator+(Money a, Money b) { return Money{a.units + b.units}; }
  friend Money operator-(Money a, Money b) { return Money{a.units - b.units}; }
};

}  // namespace quenlo::platform
