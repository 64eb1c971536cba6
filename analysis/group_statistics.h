// The groups of --stats -by, each with its totals, most tracks first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/entry_groups.h"
#include "analysis/group_order.h"
#include "analysis/track_totals.h"

class GroupStatistics {
 public:
  struct Row {
    TrackTotals totals;
    std::size_t firstCell = 0;  // of cells(): one per key
  };

  // The groups of `places`, places of track entries of `document`, by
  // `keys`, their cells in `form`, in the order of `sortKeys` (the keys of
  // -sort); the first `limit` of them.
  GroupStatistics(std::vector<KeyName> keys, const std::vector<std::size_t>& places, const plist::Document& document,
                  QueriedEntries& entries, GroupCells::Form form, std::optional<std::uint64_t> limit = std::nullopt,
                  const std::vector<GroupSortKey>& sortKeys = {});

  const std::vector<KeyName>& keys() const { return keys_; }
  // By tracks, most first; ties in the order each group first appears.
  // With keys of -sort, by them, remaining ties so.
  const std::vector<Row>& rows() const { return rows_; }
  // The cell of a row's key `k`, in the form asked for; nothing where the
  // group has no value.
  std::optional<std::string_view> cell(const Row& row, std::size_t k) const;

 private:
  // A cell's end in cellBytes_, its top bit set for a cell without a value.
  static constexpr std::size_t kNoValue = ~(~std::size_t{0} >> 1);

  std::vector<KeyName> keys_;
  std::vector<Row> rows_;
  // The cells of all rows in one block: a row's own strings took a fifth of
  // the peak memory of a table of a group per track.
  std::string cellBytes_;
  std::vector<std::size_t> cellEnds_;
};
