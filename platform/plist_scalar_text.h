// The text forms of the scalar values that JSON has no form of its own for,
// shared by the JSON writer and the program's output templates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace plist
