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
    const TrackTotals& totals;
    std::uint32_t slice;    // the block of its cells
    std::size_t firstCell;  // there: one per key
  };

  // The groups of `places`, places of track entries of `document`, by
  // `keys`, their cells in `form`, in the order of `sortKeys` (the keys of
  // -sort); the first `limit` of them.
  GroupStatistics(std::vector<KeyName> keys, const std::vector<std::size_t>& places, const plist::Document& document,
                  QueriedEntries& entries, GroupCells::Form form, std::optional<std::uint64_t> limit = std::nullopt,
                  const std::vector<GroupSortKey>& sortKeys = {});

  // The rows refer to the table's totals.
  GroupStatistics(const GroupStatistics&) = delete;
  GroupStatistics& operator=(const GroupStatistics&) = delete;
  GroupStatistics(GroupStatistics&&) = default;

  const std::vector<KeyName>& keys() const { return keys_; }
  // By tracks, most first; ties in the order each group first appears.
  // With keys of -sort, by them, remaining ties so.
  const std::vector<Row>& rows() const { return rows_; }
  // The cell of a row's key `k`, in the form asked for; nothing where the
  // group has no value.
  std::optional<std::string_view> cell(const Row& row, std::size_t k) const;

 private:
  // A cell's end in its block's bytes, its top bit set for a cell without a
  // value.
  static constexpr std::size_t kNoValue = ~(~std::size_t{0} >> 1);
  // The cells of the rows made on one thread, in one block: neither strings
  // of each row's nor the blocks joined, as a table may hold a group per
  // track (see docs/performance.md).
  struct Cells {
    std::string bytes;
    std::vector<std::size_t> ends;
  };

  std::vector<KeyName> keys_;
  // The totals of the groups shown, which the rows refer to rather than
  // hold a copy of.
  std::vector<TrackTotals> totals_;
  std::vector<Row> rows_;
  std::vector<Cells> cells_;
};
