// The scalar values as text: written for the JSON writer and the program's
// output templates where JSON has no type of their own for them, and read
// from the content of an XML property list's elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plist/read_outcome.h"

namespace plist {

// YYYY-MM-DDTHH:MM:SSZ of a date given in seconds since 2001-01-01T00:00:00Z,
// seconds rounded down; false, writing nothing, for a date that is not finite
// or lies outside the years 1 to 9999.
bool appendDate(std::string& out, double secondsSince2001);
// The same text written at `at`, which has room for kDateChars; where it
// ends, or nullptr for a date that has none.
constexpr std::size_t kDateChars = 20;
char* writeDate(char* at, double secondsSince2001);

// Standard base64, padded.
void appendBase64(std::string& out, std::string_view bytes);

// The shortest text that reads back to the same double.
void appendShortestReal(std::string& out, double value);

// Decimal; `isUnsigned` reads the bits as a value above INT64_MAX.
void appendInteger(std::string& out, std::int64_t value, bool isUnsigned);

// The texts of appendShortestReal() and appendInteger() written at `at`, which
// has room for the longest; each returns where its text ends.
constexpr std::size_t kRealChars = 32;
constexpr std::size_t kIntegerChars = 20;
char* writeShortestReal(char* at, double value);
char* writeInteger(char* at, std::int64_t value, bool isUnsigned);

// Each reader returns the error it found in `text`, or None; XML white space
// around the text is allowed.

// An integer's value; `isUnsigned` reads the bits as a value above INT64_MAX.
struct ScalarInteger {
  std::int64_t value = 0;
  bool isUnsigned = false;
};
// Whether `digits` is all decimal digits, at most 19, which cannot overflow
// (10^19 - 1 < 2^64), and their value.
inline bool shortDecimal(std::string_view digits, std::uint64_t& value) {
  if (digits.size() > 19) return false;
  value = 0;
  for (char c : digits) {
    auto digit = static_cast<unsigned>(c - '0');
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  return true;
}
// Decimal, or hexadecimal after 0x, with an optional sign: -2^63 to 2^64 - 1.
ReadError readSpelledInteger(std::string_view text, ScalarInteger& out);
// Inline for most integers, bare decimal digits: no space, sign or base to
// look for, and the reader files one per element.
inline ReadError readInteger(std::string_view text, ScalarInteger& out) {
  std::uint64_t magnitude = 0;
  if (text.empty() || !shortDecimal(text, magnitude)) return readSpelledInteger(text, out);
  out = ScalarInteger{static_cast<std::int64_t>(magnitude), magnitude > static_cast<std::uint64_t>(INT64_MAX)};
  return ReadError::None;
}

// What strtod() reads, all of the text; `scratch` holds it with its NUL.
ReadError readReal(std::string_view text, std::string& scratch, double& value);

namespace detail {

inline bool isDate(int year, int month, int day, int hour, int minute, int second) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] && (month != 2 || day != 29 || leap) &&
         hour <= 23 && minute <= 59 && second <= 59;
}

// Seconds from 2001-01-01T00:00:00Z to a date of the proleptic Gregorian
// calendar (days counted by eras of 400 years, as in Hinnant's days_from_civil).
inline double secondsSince2001(int year, int month, int day, int hour, int minute, int second) {
  int y = year - (month <= 2 ? 1 : 0);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yearOfEra = y - era * 400;
  int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  std::int64_t daysSince1970 = std::int64_t{era} * 146097 + dayOfEra - 719468;
  constexpr std::int64_t kDays1970To2001 = 11323;
  return static_cast<double>((daysSince1970 - kDays1970To2001) * 86400 + hour * 3600 + minute * 60 + second);
}

// Reads a date written in full, YYYY-MM-DDTHH:MM:SSZ, as the exporter
// writes, into `seconds`: its 20 bytes read at fixed offsets. False when the
// text holds no such date.
inline bool readFullDate(const char* text, double& seconds) {
  // The number of the two digits at `at`, or -1.
  auto twoDigits = [text](int at) {
    auto tens = static_cast<unsigned>(text[at] - '0');
    auto ones = static_cast<unsigned>(text[at + 1] - '0');
    return tens > 9 || ones > 9 ? -1 : static_cast<int>(tens * 10 + ones);
  };
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
    return false;
  }
  int century = twoDigits(0), year = twoDigits(2), month = twoDigits(5), day = twoDigits(8);
  int hour = twoDigits(11), minute = twoDigits(14), second = twoDigits(17);
  if ((century | year | month | day | hour | minute | second) < 0) return false;
  if (!isDate(century * 100 + year, month, day, hour, minute, second)) return false;
  seconds = secondsSince2001(century * 100 + year, month, day, hour, minute, second);
  return true;
}

}  // namespace detail

// The calendar of dates, for those who read dates spelt otherwise: whether the
// fields name a date and time, and its seconds since 2001-01-01T00:00:00Z.
using detail::isDate;
using detail::secondsSince2001;

// YYYY-MM-DDTHH:MM:SSZ, or a shorter one that stops after any field:
// YYYY[-MM[-DD[THH[:MM[:SS]]]]]Z; seconds since 2001-01-01T00:00:00Z.
ReadError readSpelledDate(std::string_view text, double& seconds);
// Inline for the date as the exporter writes it, in full, which the reader
// files one per element.
inline ReadError readDate(std::string_view text, double& seconds) {
  constexpr std::size_t kFullDate = 20;
  if (text.size() == kFullDate && detail::readFullDate(text.data(), seconds)) return ReadError::None;
  return readSpelledDate(text, seconds);
}

// Base64, white space anywhere, padding optional, into `bytes`, which has
// room for base64Room(text) bytes.
ReadError readBase64(std::string_view text, char* bytes, std::size_t& length);
inline std::size_t base64Room(std::string_view text) { return text.size() / 4 * 3 + 3; }

// `text` without the XML white space around it.
std::string_view trimSpace(std::string_view text);

// The value of `c` as a digit of `base` (10 or 16), or -1.
int digitValue(char c, int base);

}  // namespace plist
