#pragma once
// Dates as the ERP keeps them: a double counting days since 30 December 1899,
// the fraction being the time of day. 0 means "no date".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenlo::platform {

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct DateTime {
  double value = 0.0;

  constexpr DateTime() = default;
  constexpr explicit DateTime(double days) : value(days) {}

  static DateTime FromParts(const DateParts& p);
  // Raises platform::Exception for an impossible date or time.
  static DateTime Encode(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);
  static std::optional<DateTime> TryEncode(int year, int month, int day, int hour = 0,
                                           int minute = 0, int second = 0, int millisecond = 0);

  DateParts Parts() const;
  DateTime DateOnly() const;
  bool IsZero() const { return value == 0.0; }
  int Year() const { return Parts().year; }

  // Milliseconds since 30 December 1899, rounded: the exact form for
  // comparing and subtracting times.
  std::int64_t TotalMilliseconds() const;
  static DateTime FromTotalMilliseconds(std::int64_t ms);

  // Formats with the platform's patterns: yyyy yy mm m dd d hh h nn n ss s
  // zzz z, "mm"/"m" after an hour meaning minutes, '...' and "..." literal.
  std::string Format(std::string_view pattern) const;

  friend bool operator==(DateTime a, DateTime b) { return a.value == b.value; }
  friend bool operator<(DateTime a, DateTime b) { return a.value < b.value; }
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// "dd/mm/yyyy" (optionally followed by " hh:nn[:ss]") as the Brazilian user
// writes it; "yyyy-mm-dd" with an optional "Thh:nn:ss" as services write it.
std::optional<DateTime> TryParseBrazilianDate(std::string_view text);
std::optional<DateTime> TryParseIsoDate(std::string_view text);

}  // namespace quenlo::platform
