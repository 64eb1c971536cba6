// The groups of --stats -by, each with its totals, most tracks first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/entry_groups.h"
#include "analysis/track_totals.h"

class GroupStatistics {
 public:
  struct Row {
    std::vector<std::optional<std::string>> cells;  // one per key, in the form asked for
    TrackTotals totals;
  };

  // The groups of `places`, places of track entries of `document`, by
  // `keys`, their cells in `form`; the first `limit` of them.
  GroupStatistics(std::vector<KeyName> keys, const std::vector<std::size_t>& places, const plist::Document& document,
                  QueriedEntries& entries, GroupCells::Form form, std::optional<std::uint64_t> limit = std::nullopt);

  const std::vector<KeyName>& keys() const { return keys_; }
  // By tracks, most first; ties in the order each group first appears.
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<KeyName> keys_;
  std::vector<Row> rows_;
};
