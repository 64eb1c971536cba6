/*
 * Reads an integer or a boolean from the front of a text without allocating or failing: a text
 * that does not fit gives 0 or false, and whatever follows the part read is ignored.
 */
#include "plist/text_conversions.h"

#include <limits>

namespace plist {

namespace {
// The white space that the platform's text scanner skips.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view skipSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  return text.substr(i);
}
}  // namespace

std::int32_t clampToInt32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t textIntValue(std::string_view text) {
  text = skipSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Past 2^32 the result is clamped whatever follows, so stop accumulating.
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // The test comes before the step, so the magnitude stays below 10 * 2^32 + 10, which 64 bits
    // hold and negation cannot overflow.
    if (magnitude < (std::int64_t{1} << 32)) magnitude = magnitude * 10 + (c - '0');
  }
  return clampToInt32(negative ? -magnitude : magnitude);
}

bool textBoolValue(std::string_view text) {
  text = skipSpace(text);
  // One sign at most is dropped: "-007" comes down to "7" and is true, while "+-1" stops at the
  // second sign and is false.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  while (!text.empty() && text[0] == '0') text.remove_prefix(1);
  if (text.empty()) return false;
  char c = text[0];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace plist
