/*
 * Turns scalar values of a property list into text and reads such text back. Where a writer has
 * two forms, one fills a buffer of the caller's and returns where its text ends; the append form
 * runs it on a stack buffer and adds the result to a string. Readers report through ReadError, and
 * the header's inline readInteger and readDate try the common spelling first, then fall back to
 * the full parsers here. Nothing is shared between calls.
 */
#include "plist/plist_scalar_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace plist {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, and the first and last second of the
// years 1 to 9999 counted from 2001.
constexpr std::int64_t kUnixSecondsAt2001 = 978307200;
constexpr double kFirstSecond = -62135596800.0 - kUnixSecondsAt2001;
constexpr double kLastSecond = 253402300799.0 - kUnixSecondsAt2001;

// The two decimal digits of `value`, below 100, at `at`: a pair at a time,
// as a library holds dates by the tens of thousands.
char* writeTwoDigits(char* at, std::int64_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The pair for n starts at offset 2n: 37 copies the bytes at 74 and 75. There is no bounds
  // check, so `value` must lie in 0 to 99.
  std::memcpy(at, kPairs + 2 * value, 2);
  return at + 2;
}

}  // namespace

bool appendDate(std::string& out, double secondsSince2001) {
  char text[kDateChars];
  char* end = writeDate(text, secondsSince2001);
  if (end == nullptr) return false;
  out.append(text, end);
  return true;
}

char* writeDate(char* at, double secondsSince2001) {
  if (!std::isfinite(secondsSince2001)) return nullptr;
  // Floor takes a fraction towards the past: -0.5 becomes -1, the last second of 2000, where a
  // cast would give 0. The range check then keeps the year to four digits and the cast below
  // within bounds.
  double whole = std::floor(secondsSince2001);
  if (whole < kFirstSecond || whole > kLastSecond) return nullptr;
  std::int64_t seconds = static_cast<std::int64_t>(whole) + kUnixSecondsAt2001;
  // Division truncates towards zero, so a negative count is shifted first to round down: -1 gives
  // day -1 and second 86399 of that day.
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t secondOfDay = seconds - days * 86400;

  // The proleptic Gregorian date of a day count from 1970-01-01, by eras of
  // 400 years (H. Hinnant's civil_from_days).
  std::int64_t z = days + 719468;
  // Years here begin on 1 March, which puts the leap day last. 2001-01-01 is day 11323 from 1970:
  // z is 730791, era 5, dayOfEra 306, yearOfEra 0, shiftedMonth 10, and so day 1, month 1, year
  // 2001.
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t dayOfEra = z - era * 146097;
  // Leap days are taken out before dividing by 365: the last day of an era, 146096, gives (146096
  // - 100 + 4 - 1) / 365 = 399, not 400.
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

  at = writeTwoDigits(at, year / 100);
  at = writeTwoDigits(at, year % 100);
  *at++ = '-';
  at = writeTwoDigits(at, month);
  *at++ = '-';
  at = writeTwoDigits(at, day);
  *at++ = 'T';
  at = writeTwoDigits(at, secondOfDay / 3600);
  *at++ = ':';
  at = writeTwoDigits(at, secondOfDay / 60 % 60);
  *at++ = ':';
  at = writeTwoDigits(at, secondOfDay % 60);
  *at++ = 'Z';
  return at;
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
  // One or two bytes are left over; zeros fill the gap and '=' stands for the missing symbols. The
  // single byte 'M' (0x4D) gives indexes 19 and 16, so "TQ==".
  if (i < bytes.size()) {
    bool two = i + 1 < bytes.size();
    unsigned v = byte(i) << 16 | (two ? byte(i + 1) << 8 : 0);
    const char quad[4] = {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], two ? kAlphabet[(v >> 6) & 63] : '=', '='};
    out.append(quad, 4);
  }
}

void appendShortestReal(std::string& out, double value) {
  char text[kRealChars];
  out.append(text, writeShortestReal(text, value));
}

void appendInteger(std::string& out, std::int64_t value, bool isUnsigned) {
  char text[kIntegerChars];
  out.append(text, writeInteger(text, value, isUnsigned));
}

// The error code goes unread because the room suffices: a double's shortest text takes at most 24
// characters, as -2.2250738585072014e-308 does.
char* writeShortestReal(char* at, double value) { return std::to_chars(at, at + kRealChars, value).ptr; }

char* writeInteger(char* at, std::int64_t value, bool isUnsigned) {
  return isUnsigned ? std::to_chars(at, at + kIntegerChars, static_cast<std::uint64_t>(value)).ptr
                    : std::to_chars(at, at + kIntegerChars, value).ptr;
}

// The XML texts of the scalars, read back.

std::string_view trimSpace(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v < base ? v : -1;
}

namespace {

ReadError integerOf(bool negative, std::uint64_t magnitude, ScalarInteger& out) {
  if (negative) {
    // The negative side reaches one further than the positive, so 2^63 itself is allowed.
    // Subtracting from 0 in unsigned arithmetic wraps to the right bits, where negating in signed
    // arithmetic could overflow.
    if (magnitude > std::uint64_t{1} << 63) return ReadError::IntegerOutOfRange;
    out = ScalarInteger{static_cast<std::int64_t>(0 - magnitude), false};
  } else {
    out = ScalarInteger{static_cast<std::int64_t>(magnitude), magnitude > static_cast<std::uint64_t>(INT64_MAX)};
  }
  return ReadError::None;
}

}  // namespace

ReadError readSpelledInteger(std::string_view text, ScalarInteger& out) {
  std::uint64_t magnitude = 0;
  text = trimSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Also catches a lone sign and a bare "0x", which have been stripped by now.
  if (text.empty()) return ReadError::MalformedInteger;
  if (base == 10 && text.size() <= 19) {
    if (!shortDecimal(text, magnitude)) return ReadError::MalformedInteger;
    return integerOf(negative, magnitude, out);
  }
  // magnitude * base + d overflows exactly when magnitude is above max / base,
  // or equal to it with d above max % base.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t limit = base == 10 ? kMax / 10 : kMax / 16;
  const unsigned lastDigit = base == 10 ? kMax % 10 : kMax % 16;
  bool overflow = false;
  for (char c : text) {
    int d = digitValue(c, base);
    if (d < 0) return ReadError::MalformedInteger;
    auto digit = static_cast<unsigned>(d);
    // Only noted here, so that a bad digit further on still makes the text malformed rather than
    // out of range. In base 10 the limit is 1844674407370955161 with last digit 5:
    // 18446744073709551615 passes, one more does not.
    if (magnitude > limit || (magnitude == limit && digit > lastDigit)) overflow = true;
    magnitude = magnitude * static_cast<unsigned>(base) + digit;
  }
  if (overflow) return ReadError::IntegerOutOfRange;
  return integerOf(negative, magnitude, out);
}

ReadError readReal(std::string_view text, std::string& scratch, double& value) {
  text = trimSpace(text);
  if (text.empty()) return ReadError::MalformedReal;
  scratch.assign(text);
  char* stop = nullptr;
  value = std::strtod(scratch.c_str(), &stop);
  // strtod() must have used up the trimmed text, so trailing letters or a NUL inside it fail. A
  // number too large, such as 1e999, is no error and reads as infinity.
  if (stop != scratch.c_str() + scratch.size()) return ReadError::MalformedReal;
  return ReadError::None;
}

ReadError readSpelledDate(std::string_view text, double& seconds) {
  text = trimSpace(text);
  if (text.empty() || text.back() != 'Z') return ReadError::MalformedDate;
  text.remove_suffix(1);
  auto number = [&text](std::size_t digits, int& value) {
    if (text.size() < digits) return false;
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(digits);
    return true;
  };
  // Fields left out keep these values: "2004Z" is midnight on 2004-01-01.
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  if (!number(4, year)) return ReadError::MalformedDate;
  const char separators[] = {'-', '-', 'T', ':', ':'};
  int* fields[] = {&month, &day, &hour, &minute, &second};
  // The text may end between fields but not within one: "2004-05Z" stops after the month,
  // "2004-0Z" fails in number().
  for (int i = 0; i < 5 && !text.empty(); ++i) {
    if (text[0] != separators[i]) return ReadError::MalformedDate;
    text.remove_prefix(1);
    if (!number(2, *fields[i])) return ReadError::MalformedDate;
  }
  // Text left after the seconds is an error, and so is a day the calendar lacks, such as 02-30.
  // `seconds` is set only on success.
  if (!text.empty() || !detail::isDate(year, month, day, hour, minute, second)) return ReadError::MalformedDate;
  seconds = detail::secondsSince2001(year, month, day, hour, minute, second);
  return ReadError::None;
}

ReadError readBase64(std::string_view text, char* bytes, std::size_t& length) {
  length = 0;
  std::uint32_t bits = 0;
  int pendingBits = 0;
  std::size_t symbols = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=') {
      padding = true;
      continue;
    } else {
      return ReadError::MalformedData;
    }
    if (padding) return ReadError::MalformedData;
    ++symbols;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    pendingBits += 6;
    // Over four symbols 6, 12, 10 and 8 bits wait here, giving a byte at each of the last three.
    // Bits already written are masked off or shifted out.
    if (pendingBits >= 8) {
      pendingBits -= 8;
      bytes[length++] = static_cast<char>((bits >> pendingBits) & 0xFF);
    }
  }
  // A single symbol past the groups of four carries 6 bits, too few for a byte. Two or three carry
  // one or two bytes, and their 4 or 2 spare bits are dropped.
  if (symbols % 4 == 1) return ReadError::MalformedData;
  return ReadError::None;
}

}  // namespace plist
