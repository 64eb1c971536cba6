// The groups of --stats -by, each with its totals, most tracks first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "entry_groups.h"
#include "track_totals.h"

class GroupStatistics {
 public:
  struct Row {
    std::uint32_t group;  // of groups()
    TrackTotals totals;
  };

  // The groups of `places`, places of track entries of `document`, by `keys`.
  GroupStatistics(std::vector<KeyName> keys, const std::vector<std::size_t>& places, const plist::Document& document,
                  QueriedEntries& entries);

  const std::vector<KeyName>& keys() const { return keys_; }
  const EntryGroups& groups() const { return groups_; }
  // By tracks, most first; ties in the order each group first appears.
  const std::vector<Row>& rows() const { return rows_; }
  // Keeps the first `count` rows.
  void keepFirst(std::uint64_t count);

 private:
  std::vector<KeyName> keys_;
  EntryGroups groups_;
  std::vector<Row> rows_;
};
