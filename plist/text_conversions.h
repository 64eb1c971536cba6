// The integer and boolean readings of a text, shared by property-list values
// and command-line option values.
#pragma once

#include <cstdint>
#include <string_view>

namespace plist {

// Leading white space skipped, an optional sign, then decimal digits up to the
// first other character; 0 without digits; clamped to the 32-bit range.
std::int32_t textIntValue(std::string_view text);

// True when, after leading white space, an optional sign and leading zeros, the
// first character is Y, y, T, t or a digit 1 to 9.
bool textBoolValue(std::string_view text);

// Clamps a 64-bit integer to the 32-bit range.
std::int32_t clampToInt32(std::int64_t value);

}  // namespace plist
