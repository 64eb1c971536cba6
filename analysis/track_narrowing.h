// What --missing and --duplicates keep of a listing's tracks, and -limit
// counted after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/listing_limit.h"
#include "query/query_key.h"

struct TrackNarrowing {
  bool missing = false;     // only the tracks whose file is not there
  bool duplicates = false;  // only those that share the values of `duplicateKeys` with another
  std::vector<KeyName> duplicateKeys;
  std::optional<ListingLimit> limit;

  bool isEmpty() const { return !missing && !duplicates && !limit; }

  // Narrows `places`, places of track `entries` whose dictionaries are values
  // of `document`, in their order. A file that cannot be checked is said
  // through `note`, and its track left out. Gives the hint that none of the
  // files checked is there, when it is due.
  std::optional<std::string> apply(std::vector<std::size_t>& places, const plist::Document& document,
                                   QueriedEntries& entries, const std::function<void(std::string_view)>& note) const;
};
