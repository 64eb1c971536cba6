/*
 * Turns a date text or a year number into a half-open span of seconds, whose end is the start of
 * the next span. A text is first checked against a fixed shape, then against the calendar, and its
 * length decides how long the span is. Years too large for the calendar functions get an
 * approximate span.
 */
#include "query/date_interval.h"

#include "plist/plist_scalar_text.h"

namespace {

constexpr double kSecondsPerDay = 86400;

// The year is narrowed to int, so callers keep it within that range; yearInterval() passes at most
// 1,000,000,001.
double secondOf(std::int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return plist::secondsSince2001(static_cast<int>(year), month, day, hour, minute, second);
}

}  // namespace

std::optional<DateInterval> dateIntervalOf(std::string_view text, DateSpelling& spelling) {
  spelling = DateSpelling::NotADate;
  // `2023-02-28Z` loses its Z and is read as a day. `2023-02Z` is too short to lose it, and its
  // eight characters then fit none of the lengths below.
  if (!text.empty() && text.back() == 'Z' && text.size() >= 10) text.remove_suffix(1);
  // The shape: digits and separators at fixed places, one of four lengths.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != 7 && text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    // A shorter text is compared with the front of the shape only, so one pattern serves all four
    // lengths.
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  auto number = [&](std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  int year = number(0, 4), month = number(5, 2);
  int day = text.size() >= 10 ? number(8, 2) : 1;
  int hour = text.size() >= 16 ? number(11, 2) : 0;
  int minute = text.size() >= 16 ? number(14, 2) : 0;
  int second = text.size() >= 19 ? number(17, 2) : 0;
  // From here the shape is right, so a failure means a date that does not exist.
  spelling = DateSpelling::Invalid;
  if (year < 1 || !plist::isDate(year, month, day, hour, minute, second)) return std::nullopt;
  spelling = DateSpelling::Valid;
  double start = secondOf(year, month, day, hour, minute, second);
  switch (text.size()) {
    case 7:
      // A month ends where the next begins, whatever its length: 2023-12 ends at 2024-01-01.
      return DateInterval{start, secondOf(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1)};
    case 10:
      return DateInterval{start, start + kSecondsPerDay};
    case 16:
      return DateInterval{start, start + 60};
    default:
      return DateInterval{start, start + 1};
  }
}

DateInterval yearInterval(std::int64_t year) {
  // Beyond a billion years the calendar's arithmetic would overflow; there
  // the mean Gregorian year is as close as a double can tell.
  constexpr std::int64_t kExactYears = 1'000'000'000;
  if (year > kExactYears || year < -kExactYears) {
    constexpr double kMeanYear = 365.2425 * kSecondsPerDay;
    // Converted to double before the subtraction, which in 64-bit integers would overflow for
    // years near the lowest. Year 2001 is the zero point, so year 1,000,000,001 starts 999,998,000
    // mean years after it.
    double start = (static_cast<double>(year) - 2001) * kMeanYear;
    return DateInterval{start, start + kMeanYear};
  }
  return DateInterval{secondOf(year, 1, 1), secondOf(year + 1, 1, 1)};
}
