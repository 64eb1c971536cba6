// The spans of time that a query's dates and years spell, in seconds since
// 2001-01-01T00:00:00Z as dates are stored, all UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct DateInterval {
  double start;  // the first second of it
  double end;    // the first second after it
};

enum class DateSpelling { NotADate, Invalid, Valid };

// The interval that `text` spells: YYYY-MM a month, YYYY-MM-DD a day,
// YYYY-MM-DDTHH:MM a minute, YYYY-MM-DDTHH:MM:SS a second, the day forms with
// a Z or without. `spelling` tells a text of another shape from one of this
// shape that names no date (2023-02-30, a year 0000).
std::optional<DateInterval> dateIntervalOf(std::string_view text, DateSpelling& spelling);

// The interval of the year `year` of the proleptic Gregorian calendar.
DateInterval yearInterval(std::int64_t year);
