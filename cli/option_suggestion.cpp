/*
 * Finds the table row whose word is closest to a mistyped key. The key is measured against each
 * row's word with a case-blind edit distance, and a single scan keeps the best row so far.
 */
#include "cli/option_suggestion.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kFarthestSuggestion = 2;
// Shorter keys are near too many words to suggest one.
constexpr std::size_t kShortestSuggested = 3;

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t optionWordDistance(std::string_view a, std::string_view b) {
  const std::size_t columns = b.size() + 1;
  // Three rows of the table of distances between prefixes: the swap of two
  // neighbours looks two rows back.
  std::vector<std::size_t> before(columns), previous(columns), current(columns);
  // Row zero: building the first j characters of `b` from nothing takes j insertions. An empty `a`
  // skips the loop below and returns this row's last entry, the length of `b`.
  for (std::size_t j = 0; j < columns; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j < columns; ++j) {
      const bool same = asciiLower(a[i - 1]) == asciiLower(b[j - 1]);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // For "naem" against "name" the swap is found at i = 4, j = 4 and costs before[2] + 1 = 1,
      // where two substitutions would cost 2.
      if (i > 1 && j > 1 && asciiLower(a[i - 1]) == asciiLower(b[j - 2]) &&
          asciiLower(a[i - 2]) == asciiLower(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Rotates the three buffers: the row just filled ends up in `previous`, which is why the
    // result is read from there, and the oldest becomes the next `current`.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

const OptionSpec* suggestedOption(std::string_view key, std::size_t dashes) {
  if (key.size() < kShortestSuggested) return nullptr;
  const OptionSpec* best = nullptr;
  std::size_t bestDistance = 0;
  bool bestDashes = false;
  for (const OptionSpec& option : optionTable()) {
    if (option.option == Option::H) continue;
    const std::size_t distance = optionWordDistance(key, option.word);
    const bool sameDashes = (option.kind == OptionKind::Value ? 1u : 2u) == dashes;
    if (distance > kFarthestSuggestion) continue;
    if (best == nullptr || distance < bestDistance || (distance == bestDistance && sameDashes && !bestDashes)) {
      best = &option;
      bestDistance = distance;
      bestDashes = sameDashes;
    }
  }
  return best;
}
