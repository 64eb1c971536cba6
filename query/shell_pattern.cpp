/*
 * Matches a whole text against a shell pattern in one walk over both, byte by byte, without
 * allocating. The matching loop hands each `[` it meets to the bracket parser, which reads the set
 * anew for the byte at hand and reports both the outcome and where the pattern goes on. Named
 * classes are decided by a helper that sees the byte unfolded, while plain bytes and ranges are
 * compared folded. Nothing is kept between calls.
 */
#include "query/shell_pattern.h"

#include <cstddef>
#include <optional>

namespace {

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Past the end this gives NUL, so lookaheads need no bounds check; since a view may hold a real
// NUL, the places where the end itself matters compare sizes instead.
unsigned char at(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : '\0';
}

// Whether `c` is of the class `name`, as the C locale has it; nothing for a
// name that is no class.
std::optional<bool> inClass(std::string_view name, unsigned char c) {
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  const bool digit = c >= '0' && c <= '9';
  const bool graph = c > ' ' && c < 0x7F;
  if (name == "alpha") return upper || lower;
  if (name == "alnum") return upper || lower || digit;
  if (name == "digit") return digit;
  if (name == "upper") return upper;
  if (name == "lower") return lower;
  if (name == "xdigit") return digit || (fold(c) >= 'a' && fold(c) <= 'f');
  if (name == "space") return c == ' ' || (c >= '\t' && c <= '\r');
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "punct") return graph && !upper && !lower && !digit;
  if (name == "graph") return graph;
  if (name == "print") return graph || c == ' ';
  if (name == "cntrl") return c < ' ' || c == 0x7F;
  return std::nullopt;
}

// Unclosed lets the caller read the `[` as a plain byte; Fails matches no byte at all, not even
// under negation.
enum class Bracket { Holds, Lacks, Unclosed, Fails };

// The bracket expression whose `[` stands at `pattern[open]`, tested on the
// byte `c`; `end` is set past its `]`.
Bracket bracket(std::string_view pattern, std::size_t open, unsigned char c, std::size_t& end) {
  std::size_t p = open + 1;
  const bool negated = at(pattern, p) == '!' || at(pattern, p) == '^';
  if (negated) ++p;
  const unsigned char folded = fold(c);
  bool holds = false;
  // The set is walked to its `]` even once the byte is found, as only that tells a closed set from
  // an unclosed one and gives `end`.
  for (bool first = true;; first = false) {
    if (p >= pattern.size()) return Bracket::Unclosed;
    unsigned char low = at(pattern, p);
    // In `[]a]` the first `]` is a member and the second closes the set.
    if (low == ']' && !first) break;
    const unsigned char next = at(pattern, p + 1);
    if (low == '\\') {
      if (p + 1 >= pattern.size()) return Bracket::Fails;
      // An escaped byte is a member like any other, so `\]` does not close the set, and it may
      // open a range.
      low = fold(next);
      p += 2;
    } else if (low == '[' && next == ':') {
      std::size_t nameEnd = p + 2;
      while (at(pattern, nameEnd) >= 'a' && at(pattern, nameEnd) < 'z') ++nameEnd;
      if (at(pattern, nameEnd) == ':' && at(pattern, nameEnd + 1) == ']') {
        // Once the byte is found, the rest of the set is only passed over.
        if (!holds) {
          const std::optional<bool> member = inClass(pattern.substr(p + 2, nameEnd - p - 2), c);
          if (!member) return Bracket::Fails;
          holds = *member;
        }
        // Going on from here skips the range step, so a class is never the low end of a range.
        p = nameEnd + 2;
        continue;
      }
      ++p;  // no class: the `[` stands for itself
    } else if (low == '[' && (next == '=' || next == '.')) {
      if (at(pattern, p + 3) == next && at(pattern, p + 4) == ']') {
        low = at(pattern, p + 2);
        p += 5;
        // `[.a.]` before a `-` falls through to open a range, as in `[[.a.]-c]`; `[=a=]` never
        // does.
        if (next == '=' || at(pattern, p) != '-') {
          holds = holds || low == c;
          continue;
        }
      } else if (next == '.' || holds) {
        return Bracket::Fails;  // unclosed; an equivalence class only once the byte is found
      } else {
        ++p;
      }
    } else {
      low = fold(low);
      ++p;
    }
    // A `-` just before the `]` is a member itself: `[a-]` holds `a` and `-`.
    if (at(pattern, p) == '-' && p + 1 < pattern.size() && at(pattern, p + 1) != ']') {
      unsigned char high = at(pattern, p + 1);
      p += 2;
      if (high == '[' && at(pattern, p) == '.' && at(pattern, p + 2) == '.' && at(pattern, p + 3) == ']') {
        high = at(pattern, p + 1);
        p += 4;
      } else if (high == '\\') {
        if (p >= pattern.size()) return Bracket::Fails;
        high = at(pattern, p++);
      }
      // Both ends are folded like the byte: `[A-C]` on `B` tests `a` <= `b` <= `c`. A range whose
      // ends are reversed holds nothing.
      holds = holds || (low <= folded && folded <= fold(high));
    } else {
      holds = holds || low == folded;
    }
  }
  end = p + 1;
  return holds != negated ? Bracket::Holds : Bracket::Lacks;
}

}  // namespace

bool matchesShellPattern(std::string_view text, std::string_view pattern) {
  // Greedy, going back only to the last star: each element of the pattern
  // stands for one byte, so no earlier choice needs revisiting.
  std::size_t t = 0;
  std::size_t p = 0;
  std::optional<std::size_t> starPattern;
  std::size_t starText = 0;
  for (;;) {
    if (p < pattern.size() && pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      starPattern = p;
      starText = t;
      continue;
    }
    // Tested after stars are skipped, so a trailing star also matches an empty rest.
    if (t == text.size() && p == pattern.size()) return true;
    bool matched = false;
    std::size_t nextP = p + 1;
    if (t < text.size() && p < pattern.size()) {
      const auto c = static_cast<unsigned char>(text[t]);
      const auto element = static_cast<unsigned char>(pattern[p]);
      if (element == '?') {
        matched = true;
      } else if (element == '[') {
        switch (bracket(pattern, p, c, nextP)) {
          case Bracket::Holds:
            matched = true;
            break;
          case Bracket::Unclosed:
            matched = c == '[';
            nextP = p + 1;
            break;
          case Bracket::Lacks:
          case Bracket::Fails:
            break;
        }
      } else if (element == '\\') {
        matched = p + 1 < pattern.size() && fold(at(pattern, p + 1)) == fold(c);
        nextP = p + 2;
      } else {
        matched = fold(element) == fold(c);
      }
    }
    if (matched) {
      ++t;
      p = nextP;
    } else if (starPattern && starText < text.size()) {
      // The last star takes one byte more and the pattern resumes after it. With `a*bd` on
      // `abcbd`, the `b` at 1 fails at `c`, the star grows to cover `bc`, and `bd` then matches at
      // 3. As `starText` only grows up to the text's size, the loop ends.
      t = ++starText;
      p = *starPattern;
    } else {
      return false;
    }
  }
}
