// The limit of -limit: a count of entries, or a total of their times or sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "query/query_key.h"

struct ListingLimit {
  // Milliseconds of "Total Time", or bytes of "Size", where not a count.
  enum class Measure : std::uint8_t { Count, Time, Size };
  Measure measure = Measure::Count;
  std::uint64_t amount = 0;

  bool isCount() const { return measure == Measure::Count; }
  bool operator==(const ListingLimit&) const = default;
};

// The count `text` writes: decimal digits alone, leading zeros allowed, up
// to 2^63-1; or such a count, white space and a unit, `minute(s)`, `hour(s)`,
// `MB` or `GB` in any ASCII case (a MB 2^20 bytes, a GB 2^30); nothing for any
// other text. A total too large to hold stands for the largest.
std::optional<ListingLimit> parseListingLimit(std::string_view text);

// Cuts `places`, places of `entries` whose dictionaries are values of
// `document`, to the first that `limit` keeps: as many as it counts, or
// those whose total stays within it, an entry without the key counting 0.
void applyListingLimit(const ListingLimit& limit, std::vector<std::size_t>& places, const plist::Document& document,
                       QueriedEntries& entries);
