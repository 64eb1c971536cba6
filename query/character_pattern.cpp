#include "query/character_pattern.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// A byte that starts no valid sequence reads as this plus the byte, apart
// from every code point.
constexpr std::uint32_t kLoneByte = 0x110000;

// The character at `at`, and moves `at` past it.
std::uint32_t nextCharacter(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])); };
  const std::uint32_t lead = byte(at);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
  }
  std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
  bool valid = length != 0 && at + length <= text.size();
  for (std::size_t i = 1; valid && i < length; ++i) {
    valid = (byte(at + i) & 0xC0) == 0x80;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are no characters.
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (!valid || code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    ++at;
    return kLoneByte + lead;
  }
  at += length;
  return code;
}

// Whether the bracket expression that opens at `pattern[at]` holds `c`, and
// moves `at` past it; nothing when the bracket is not closed, and `[` then
// stands for itself.
std::optional<bool> bracketHolds(std::string_view pattern, std::size_t& at, std::uint32_t c) {
  std::size_t i = at + 1;
  // `^` negates as well, as fnmatch(3) reads it for -name.
  bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negated) ++i;
  bool holds = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
    std::uint32_t low = nextCharacter(pattern, i);
    std::uint32_t high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      ++i;
      if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
      high = nextCharacter(pattern, i);
    }
    holds |= low <= c && c <= high;
  }
  if (i >= pattern.size()) return std::nullopt;
  at = i + 1;
  return holds != negated;
}

}  // namespace

bool matchesCharacterPattern(std::string_view text, std::string_view pattern) {
  // Greedy, going back only to the last star: each star extends the run of
  // the one before, so no earlier choice needs revisiting.
  std::size_t t = 0, p = 0;
  std::optional<std::size_t> starPattern;
  std::size_t starText = 0;
  while (t < text.size()) {
    bool matched = false;
    std::size_t nextT = t;
    std::size_t nextP = p;
    if (p < pattern.size()) {
      char c = pattern[p];
      if (c == '*') {
        starPattern = ++p;
        starText = t;
        continue;
      }
      std::uint32_t character = nextCharacter(text, nextT);
      if (c == '?') {
        matched = true;
        ++nextP;
      } else if (c == '[') {
        std::optional<bool> holds = bracketHolds(pattern, nextP, character);
        if (holds) {
          matched = *holds;
        } else {
          matched = character == '[';
          ++nextP;
        }
      } else {
        if (c == '\\' && p + 1 < pattern.size()) ++nextP;
        matched = nextCharacter(pattern, nextP) == character;
      }
    }
    if (matched) {
      t = nextT;
      p = nextP;
    } else if (starPattern) {
      nextCharacter(text, starText);
      t = starText;
      p = *starPattern;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
