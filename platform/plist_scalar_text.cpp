/*
 * Appends dates, data and numbers to the caller's string, forming the characters in small local
 * buffers. A date is checked for range first, then split into days and seconds of the day, and the
 * days are turned into a calendar date with integer arithmetic.
 */
#include "platform/plist_scalar_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plist {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, and the first and last second of the
// years 1 to 9999 counted from 2001.
constexpr std::int64_t kUnixSecondsAt2001 = 978307200;
constexpr double kFirstSecond = -62135596800.0 - kUnixSecondsAt2001;
constexpr double kLastSecond = 253402300799.0 - kUnixSecondsAt2001;

// Pads with zeros, so 7 at width 2 gives 07. The value must not be negative, and the width is at
// most 4, the size of the buffer.
void appendDigits(std::string& out, std::int64_t value, int width) {
  char digits[4];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

bool appendDate(std::string& out, double secondsSince2001) {
  if (!std::isfinite(secondsSince2001)) return false;
  double whole = std::floor(secondsSince2001);
  // Checked before the cast below, which is undefined for a double outside the integer's range; it
  // also keeps the year within four digits.
  if (whole < kFirstSecond || whole > kLastSecond) return false;
  std::int64_t seconds = static_cast<std::int64_t>(whole) + kUnixSecondsAt2001;
  // Division rounds toward zero, so negative seconds are shifted to round down: -1 gives day -1
  // and second 86399 of it.
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t secondOfDay = seconds - days * 86400;

  // The proleptic Gregorian date of a day count from 1970-01-01, by eras of
  // 400 years (H. Hinnant's civil_from_days).
  std::int64_t z = days + 719468;
  // Years are counted from March, which puts the leap day last. For 2001-01-01, days is 11323 and
  // z 730791, so era is 5, dayOfEra 306, yearOfEra 0 and shiftedMonth 10: month 1, day 1, and year
  // 2000 + 1.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t dayOfEra = z - era * 146097;
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

  appendDigits(out, year, 4);
  out += '-';
  appendDigits(out, month, 2);
  out += '-';
  appendDigits(out, day, 2);
  out += 'T';
  appendDigits(out, secondOfDay / 3600, 2);
  out += ':';
  appendDigits(out, secondOfDay / 60 % 60, 2);
  out += ':';
  appendDigits(out, secondOfDay % 60, 2);
  out += 'Z';
  return true;
}

void appendBase64(std::string& out, std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto byte = [&bytes](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    const char quad[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
    out.append(quad, 4);
  }
  if (i < bytes.size()) {
    bool two = i + 1 < bytes.size();
    // Missing bytes count as zero bits: the single byte 0x41 gives QQ==, while two bytes give
    // three characters and one =.
    unsigned v = byte(i) << 16 | (two ? byte(i + 1) << 8 : 0);
    const char quad[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], two ? kAlphabet[(v >> 6) & 63] : '=', '='};
    out.append(quad, 4);
  }
}

void appendShortestReal(std::string& out, double value) {
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void appendInteger(std::string& out, std::int64_t value, bool isUnsigned) {
  char text[24];
  // The same bits read either way: -1 with isUnsigned gives 18446744073709551615, whose 20 digits
  // fit the buffer.
  char* end = isUnsigned ? std::to_chars(text, text + sizeof text, static_cast<std::uint64_t>(value)).ptr
                         : std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

}  // namespace plist
