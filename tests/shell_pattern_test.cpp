// The old filters' patterns against the C library's fnmatch, where there is
// one: every pattern of a few bytes from the characters that mean something
// in one, and the character classes.
#include "query/shell_pattern.h"

#include <gtest/gtest.h>

#if __has_include(<fnmatch.h>)
#include <fnmatch.h>

#include <string>
#include <vector>

namespace {

// The pattern comes first in fnmatch and second here. Any result but 0, an error included, counts
// as no match. Both strings end at their first NUL, so callers must not pass one inside.
bool systemMatches(const std::string& text, const std::string& pattern) {
  return ::fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

TEST(ShellPattern, MatchesAsFnmatchWithCaseFolding) {
  const std::vector<std::string> texts = {"", "a", "A", "b", "Z", "-", "]", "[", "!", "^", "\\", ":", "*", "ab", "[a"};
  for (const std::string alphabet : {"aA-]![\\*?^", "a[]=.:-", "a[]:!^lph"}) {
    std::vector<std::string> patterns = {""};
    // Each round extends the patterns of the round before by one character. The first alphabet has
    // ten, so length 5 alone gives 100000 patterns, each tried on fifteen texts; a longer limit
    // multiplies that by ten.
    for (std::size_t length = 1; length <= 5; ++length) {
      std::vector<std::string> longer;
      for (const std::string& pattern : patterns) {
        if (pattern.size() + 1 != length) continue;
        for (char c : alphabet) longer.push_back(pattern + c);
      }
      for (const std::string& pattern : longer) {
        for (const std::string& text : texts) {
          ASSERT_EQ(matchesShellPattern(text, pattern), systemMatches(text, pattern))
              << '"' << text << "\" ~ \"" << pattern << '"';
        }
      }
      patterns = std::move(longer);
    }
  }
}

TEST(ShellPattern, ClassesMatchAsFnmatch) {
  // "nothing" names no class, so the handling of unknown names is compared too.
  for (const char* name : {"alpha", "alnum", "digit", "upper", "lower", "xdigit", "space", "blank", "punct", "graph",
                           "print", "cntrl", "nothing"}) {
    for (const std::string before : {"", "a", "!", "b-d"}) {
      for (const std::string after : {"", "x", "[:nothing:]"}) {
        const std::string pattern = "[" + before + "[:" + name + ":]" + after + "]";
        // Byte 0 is left out because it would end the text early for fnmatch.
        for (int byte = 1; byte < 256; ++byte) {
          const std::string text(1, static_cast<char>(byte));
          ASSERT_EQ(matchesShellPattern(text, pattern), systemMatches(text, pattern))
              << "byte " << byte << " ~ \"" << pattern << '"';
        }
      }
    }
  }
}

}  // namespace
#endif
