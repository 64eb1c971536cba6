// The groups of --stats -by, each with its totals, most tracks first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/entry_groups.h"
#include "analysis/group_order.h"
#include "analysis/track_totals.h"

class GroupStatistics {
 public:
  static constexpr std::uint32_t kManyColumns = UINT32_MAX;
  struct Row {
    TrackTotals totals;
    const std::string_view* cells;  // one per key; no data for a cell without a value
    // The terminal columns of each cell, kManyColumns where as many or
    // more; null for cells made as JSON.
    const std::uint32_t* columns;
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
  std::size_t rowCount() const { return order_.size(); }
  Row row(std::size_t i) const;
  // The cell of a row's key `k`, in the form asked for; nothing where the
  // group has no value.
  std::optional<std::string_view> cell(const Row& row, std::size_t k) const;
  // The terminal columns of a cell that has a value, in the text form.
  std::size_t columns(const Row& row, std::size_t k) const;

 private:
  // The cells of the rows made on one thread: views of the document's
  // texts, or of blocks of their own for cells made, never strings of each
  // row's, as a table may hold a group per track (see docs/performance.md).
  struct Cells {
    std::vector<std::string_view> views;
    // Found as each cell is made, its text then at hand: a table's widths
    // would read every cell again, far apart in the document.
    std::vector<std::uint32_t> columns;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;  // in the last block
    std::size_t room = 0;  // left there
    // A view of `made` that lasts as the table does.
    std::string_view keep(std::string_view made);
  };

  // A group's sums in 64 bits, half of what TrackTotals takes, as a table
  // may hold a group per track; a sum that passes 2^64 counts its carries
  // in carries_, which a file would have to choose its values to reach.
  struct GroupTotals {
    std::uint64_t tracks = 0, time = 0, size = 0, plays = 0;
  };
  TrackTotals totalsOf(std::uint32_t group) const;

  std::vector<KeyName> keys_;
  // The totals of every group, in the order the groups were found.
  std::vector<GroupTotals> totals_;
  std::unordered_map<std::uint32_t, std::array<std::uint64_t, 3>> carries_;  // of time, size and plays
  // The rows, made when asked for rather than held, as a table may hold a
  // group per track: the groups shown, in order, and where each slice of
  // them begins, whose cells are kept apart.
  std::vector<std::uint32_t> order_;
  std::vector<std::size_t> firstRows_;
  std::vector<Cells> cells_;
};
