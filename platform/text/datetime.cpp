/*
 * Converts between the ERP's day-count dates and calendar parts, formats them with the platform's
 * pattern letters and parses the two text forms users and services send. TryEncode validates parts
 * and turns them into whole days from the epoch plus a fraction of the day; Parts reverses that,
 * and Encode, FromParts and both parsers go through TryEncode. DaysFromCivil and CivilFromDays
 * share an origin that cancels out, because both are always offset by kEpochDays.
 */
#include "platform/text/datetime.h"

#include <cmath>
#include <cstdio>

#include "platform/error.h"

namespace quenlo::platform {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Days from 0001-01-01 (day 1) to the given date, proleptic Gregorian.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Howard Hinnant's algorithm, days since 1970-01-01.
  y -= m <= 2;
  // Years start in March so the leap day falls last and doy needs no leap test; era splits off
  // 400-year cycles of 146097 days, with floor division for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Inverse of DaysFromCivil: the same eras and March-based years, with shifted months 10 and 11
  // becoming January and February of the following year.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The ERP's origin on DaysFromCivil's scale; subtracting it makes 1899-12-30 day 0 and 1900-01-01
// day 2.
const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

std::string Pad(int v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<DateTime> DateTime::TryEncode(int year, int month, int day, int hour, int minute,
                                            int second, int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
    return std::nullopt;
  // Example: 1900-01-01 12:00 gives days 2 and frac 0.5, so 2.5; 1899-12-29 06:00 gives days -1
  // and frac 0.25, stored as -1.25 rather than -0.75.
  const std::int64_t days = DaysFromCivil(year, month, day) - kEpochDays;
  const double frac = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / kMsPerDay;
  // Before the epoch the fraction counts away from zero, as the platform does.
  return DateTime(days >= 0 ? days + frac : days - frac);
}

DateTime DateTime::Encode(int year, int month, int day, int hour, int minute, int second,
                          int millisecond) {
  auto dt = TryEncode(year, month, day, hour, minute, second, millisecond);
  if (!dt) throw Exception("Invalid argument to date encode");
  return *dt;
}

DateTime DateTime::FromParts(const DateParts& p) {
  return Encode(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
}

// Splits at the whole day and gives the fraction's milliseconds the value's sign: -1.25 yields
// -86400000 - 21600000 = -108000000, which FromTotalMilliseconds turns back into -1.25.
std::int64_t DateTime::TotalMilliseconds() const {
  const double whole = std::trunc(value);
  const double frac = std::fabs(value - whole);
  std::int64_t ms = static_cast<std::int64_t>(std::llround(frac * kMsPerDay));
  return static_cast<std::int64_t>(whole) * kMsPerDay + (value < 0 ? -ms : ms);
}

DateTime DateTime::FromTotalMilliseconds(std::int64_t ms) {
  return DateTime(static_cast<double>(ms) / kMsPerDay);
}

DateParts DateTime::Parts() const {
  DateParts p;
  double whole = std::trunc(value);
  std::int64_t ms = static_cast<std::int64_t>(std::llround(std::fabs(value - whole) * kMsPerDay));
  // A fraction within half a millisecond of a full day rounds to 86400000; it is carried into the
  // next day away from zero so the hour never reaches 24.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    whole += value < 0 ? -1 : 1;
  }
  // Adding kEpochDays returns to DaysFromCivil's scale; for -1.25 this yields 1899-12-29 with
  // 21600000 ms, that is 06:00.
  CivilFromDays(static_cast<std::int64_t>(whole) + kEpochDays, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

DateTime DateTime::DateOnly() const { return DateTime(std::trunc(value)); }

std::string DateTime::Format(std::string_view pattern) const {
  const DateParts p = Parts();
  std::string out;
  bool lastWasHour = false;
  std::size_t i = 0;
  // Length of the run of the letter at i in either case, so "YYYY" and "yyyy" read alike.
  auto run = [&](char c) {
    std::size_t n = 0;
    while (i + n < pattern.size() && (pattern[i + n] == c || pattern[i + n] == c - 32 || pattern[i + n] == c + 32)) ++n;
    return n;
  };
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char lc = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (c == '\'' || c == '"') {
      const std::size_t end = pattern.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
      out.append(pattern.substr(i + 1, stop - i - 1));
      // An unclosed quote copies the rest of the pattern as literal text.
      i = stop == pattern.size() ? stop : stop + 1;
      continue;
    }
    std::size_t n = 0;
    switch (lc) {
      case 'y':
        n = run('y');
        // One or two y give the two-digit year; three or more give all four digits.
        out += n <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
        lastWasHour = false;
        break;
      case 'm':
        n = run('m');
        // Only another date or time letter clears lastWasHour, not literals or quoted text, so in
        // "hh:mm" the colon keeps it and "mm" gives minutes, while "dd/mm" gives the month.
        if (lastWasHour)
          out += n >= 2 ? Pad(p.minute, 2) : std::to_string(p.minute);
        else
          out += n >= 2 ? Pad(p.month, 2) : std::to_string(p.month);
        lastWasHour = false;
        break;
      case 'd':
        n = run('d');
        out += n >= 2 ? Pad(p.day, 2) : std::to_string(p.day);
        lastWasHour = false;
        break;
      case 'h':
        n = run('h');
        out += n >= 2 ? Pad(p.hour, 2) : std::to_string(p.hour);
        lastWasHour = true;
        break;
      case 'n':
        n = run('n');
        out += n >= 2 ? Pad(p.minute, 2) : std::to_string(p.minute);
        lastWasHour = false;
        break;
      case 's':
        n = run('s');
        out += n >= 2 ? Pad(p.second, 2) : std::to_string(p.second);
        lastWasHour = false;
        break;
      case 'z':
        n = run('z');
        out += n >= 3 ? Pad(p.millisecond, 3) : std::to_string(p.millisecond);
        lastWasHour = false;
        break;
      default:
        out += c;
        n = 1;
        break;
    }
    i += n;
  }
  return out;
}

namespace {
// Reads at most maxDigits digits and fails when there are none, so "1/2/2024" is accepted with
// one-digit day and month.
bool ReadNumber(std::string_view t, std::size_t& i, int maxDigits, int& v) {
  int n = 0;
  v = 0;
  while (i < t.size() && n < maxDigits && t[i] >= '0' && t[i] <= '9') {
    v = v * 10 + (t[i] - '0');
    ++i;
    ++n;
  }
  return n > 0;
}
bool Expect(std::string_view t, std::size_t& i, char c) {
  if (i < t.size() && t[i] == c) {
    ++i;
    return true;
  }
  return false;
}
}  // namespace

std::optional<DateTime> TryParseBrazilianDate(std::string_view t) {
  std::size_t i = 0;
  int d, m, y, hh = 0, nn = 0, ss = 0;
  if (!ReadNumber(t, i, 2, d) || !Expect(t, i, '/') || !ReadNumber(t, i, 2, m) ||
      !Expect(t, i, '/') || !ReadNumber(t, i, 4, y))
    return std::nullopt;
  // Anything after the year must be a time; a fifth year digit, as in "01/02/20245", fails the
  // check for a space.
  if (i < t.size()) {
    if (!Expect(t, i, ' ') || !ReadNumber(t, i, 2, hh) || !Expect(t, i, ':') ||
        !ReadNumber(t, i, 2, nn))
      return std::nullopt;
    if (Expect(t, i, ':') && !ReadNumber(t, i, 2, ss)) return std::nullopt;
    // Text left over after the minutes or seconds rejects the whole date.
    if (i != t.size()) return std::nullopt;
  }
  return DateTime::TryEncode(y, m, d, hh, nn, ss);
}

std::optional<DateTime> TryParseIsoDate(std::string_view t) {
  std::size_t i = 0;
  int d, m, y, hh = 0, nn = 0, ss = 0;
  if (!ReadNumber(t, i, 4, y) || !Expect(t, i, '-') || !ReadNumber(t, i, 2, m) ||
      !Expect(t, i, '-') || !ReadNumber(t, i, 2, d))
    return std::nullopt;
  if (i < t.size()) {
    if (!(Expect(t, i, 'T') || Expect(t, i, ' ')) || !ReadNumber(t, i, 2, hh) ||
        !Expect(t, i, ':') || !ReadNumber(t, i, 2, nn))
      return std::nullopt;
    if (Expect(t, i, ':') && !ReadNumber(t, i, 2, ss)) return std::nullopt;
  }
  // Unlike the Brazilian form, text after the time is not checked here, so the "Z" in
  // "2024-05-01T10:20:30Z" is ignored.
  return DateTime::TryEncode(y, m, d, hh, nn, ss);
}

}  // namespace quenlo::platform
