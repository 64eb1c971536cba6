/*
 * Turns a written date or a year number into the span of seconds it covers, counted from the start
 * of 2001. The text is checked for shape first and for calendar ranges second, and `spelling`
 * reports which of the two failed. The length of the text decides how long the span is: a month, a
 * day, a minute or a second. All calendar arithmetic goes through one day count.
 */
#include "date_interval.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 2001-01-01 to a date of the proleptic Gregorian calendar, by eras
// of 400 years (H. Hinnant's days_from_civil).
std::int64_t daysSince2001(std::int64_t year, int month, int day) {
  // Years are counted from March, so a leap day falls at the end of its year and shifts no later
  // month.
  std::int64_t y = year - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are moved down first: -1 gives era -1 and
  // year 399 of it.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yearOfEra = y - era * 400;
  std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 2001-01-01, y is 2000, the era 5 and the day of the era 306: 730485 + 306 - 730791 = 0.
  constexpr std::int64_t kDays0000To2001 = 719468 + 11323;
  return era * 146097 + dayOfEra - kDays0000To2001;
}

double secondOf(std::int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return static_cast<double>(daysSince2001(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the array.
int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<DateInterval> dateIntervalOf(std::string_view text, DateSpelling& spelling) {
  spelling = DateSpelling::NotADate;
  if (!text.empty() && text.back() == 'Z' && text.size() >= 10) text.remove_suffix(1);
  // The shape: digits and separators at fixed places, one of four lengths.
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != 7 && text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    // Shorter texts are compared with the start of the shape. Past this loop each place that
    // number() reads is a digit.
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
  // The shape fits from here on, so a failure means an impossible date: "2023-02-29" is Invalid,
  // "2023-2-9" NotADate.
  spelling = DateSpelling::Invalid;
  // The month's range is tested before daysInMonth() uses it as an index.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  spelling = DateSpelling::Valid;
  double start = secondOf(year, month, day, hour, minute, second);
  switch (text.size()) {
    case 7:
      // The end is the start of the next month, so "2024-02" spans 29 days and December ends at
      // January 1 of the next year.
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
  // Beyond a billion years the day count would outgrow 64 bits in seconds;
  // there the mean Gregorian year is as close as a double can tell.
  constexpr std::int64_t kExactYears = 1'000'000'000;
  if (year > kExactYears || year < -kExactYears) {
    constexpr double kMeanYear = 365.2425 * kSecondsPerDay;
    double start = (static_cast<double>(year) - 2001) * kMeanYear;
    return DateInterval{start, start + kMeanYear};
  }
  return DateInterval{secondOf(year, 1, 1), secondOf(year + 1, 1, 1)};
}
