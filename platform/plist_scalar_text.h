// The scalar values as text: written for the JSON writer and the program's
// output templates where JSON has no type of their own for them, and read
// from the content of an XML property list's elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plist_reader.h"  // ReadError

namespace plist {

// YYYY-MM-DDTHH:MM:SSZ of a date given in seconds since 2001-01-01T00:00:00Z,
// seconds rounded down; false, writing nothing, for a date that is not finite
// or lies outside the years 1 to 9999.
bool appendDate(std::string& out, double secondsSince2001);

// Standard base64, padded.
void appendBase64(std::string& out, std::string_view bytes);

// The shortest text that reads back to the same double.
void appendShortestReal(std::string& out, double value);

// Decimal; `isUnsigned` reads the bits as a value above INT64_MAX.
void appendInteger(std::string& out, std::int64_t value, bool isUnsigned);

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

// Whether the fields name a date and time of the proleptic Gregorian calendar.
bool isDate(int year, int month, int day, int hour, int minute, int second);
// Seconds from 2001-01-01T00:00:00Z to that date and time, UTC.
double secondsSince2001(int year, int month, int day, int hour, int minute, int second);

// YYYY-MM-DDTHH:MM:SSZ, or a shorter one that stops after any field:
// YYYY[-MM[-DD[THH[:MM[:SS]]]]]Z; seconds since 2001-01-01T00:00:00Z.
ReadError readDate(std::string_view text, double& seconds);

// Base64, white space anywhere, padding optional, into `bytes`, which has
// room for base64Room(text) bytes.
ReadError readBase64(std::string_view text, char* bytes, std::size_t& length);
inline std::size_t base64Room(std::string_view text) { return text.size() / 4 * 3 + 3; }

// `text` without the XML white space around it.
std::string_view trimSpace(std::string_view text);

// The value of `c` as a digit of `base` (10 or 16), or -1.
int digitValue(char c, int base);

}  // namespace plist
