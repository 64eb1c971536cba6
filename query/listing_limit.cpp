#include "query/listing_limit.h"

#include <cstdint>

std::optional<std::uint64_t> parseListingLimit(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t kLargest = INT64_MAX;
  std::uint64_t count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (count > (kLargest - digit) / 10) return std::nullopt;
    count = count * 10 + digit;
  }
  return count;
}
