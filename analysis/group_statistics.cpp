#include "analysis/group_statistics.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "platform/parallel_slices.h"

GroupStatistics::GroupStatistics(std::vector<KeyName> keys, const std::vector<std::size_t>& places,
                                 const plist::Document& document, QueriedEntries& entries, GroupCells::Form form,
                                 std::optional<std::uint64_t> limit, const std::vector<GroupSortKey>& sortKeys)
    : keys_(std::move(keys)) {
  EntryGroups groups(keys_, places, document, entries);
  // Each entry's figures read on the threads, then added up by group on
  // this one: a table of totals per thread would take a group per track
  // times the threads.
  const unsigned slices = workSlices(places.size());
  std::vector<std::array<std::uint64_t, 3>> figuresOf(places.size());
  TrackFigureKeys figures(document);
  forEachSlice(places.size(), slices, [&](unsigned, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      TrackFigures found = figures.figuresOf(entries.dictionary(places[i]));
      figuresOf[i] = {found.time.value_or(0), found.size.value_or(0), found.plays.value_or(0)};
    }
  });
  std::vector<TrackTotals> totals(groups.count());
  for (std::size_t i = 0; i < places.size(); ++i) {
    TrackTotals& group = totals[groups.groupOf(i)];
    ++group.tracks;
    group.time += figuresOf[i][0];
    group.size += figuresOf[i][1];
    group.plays += figuresOf[i][2];
  }
  std::vector<std::array<std::uint64_t, 3>>().swap(figuresOf);
  std::vector<std::uint32_t> order(groups.count());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return totals[a].tracks > totals[b].tracks; });
  orderGroups(order, sortKeys, keys_, totals, groups, document, entries);
  if (limit && *limit < order.size()) order.resize(static_cast<std::size_t>(*limit));
  // Only the groups shown have their cells made, on the threads, each
  // slice's into a block of its own joined in order after.
  const unsigned cellSlices = workSlices(order.size());
  struct Cells {
    std::string bytes;
    std::vector<std::size_t> ends;
  };
  std::vector<Cells> made(cellSlices);
  const bool readsPath =
      std::any_of(keys_.begin(), keys_.end(), [](const KeyName& key) { return key.kind == KeyName::Kind::Path; });
  forEachSlice(order.size(), readsPath ? 1 : cellSlices, [&](unsigned slice, std::size_t first, std::size_t last) {
    GroupCells cells(keys_, document, form);
    Cells& into = made[slice];
    for (std::size_t row = first; row < last; ++row) {
      for (const std::optional<std::string>& cell : cells.cellsOf(entries, groups.firstPlace(order[row]))) {
        if (cell) into.bytes += *cell;
        into.ends.push_back(into.bytes.size() | (cell ? 0 : kNoValue));
      }
    }
  });
  for (const Cells& cells : made) {
    const std::size_t base = cellBytes_.size();
    cellBytes_ += cells.bytes;
    for (std::size_t end : cells.ends) cellEnds_.push_back(end + base);
  }
  rows_.reserve(order.size());
  for (std::size_t row = 0; row < order.size(); ++row) rows_.push_back(Row{totals[order[row]], row * keys_.size()});
}

std::optional<std::string_view> GroupStatistics::cell(const Row& row, std::size_t k) const {
  const std::size_t end = cellEnds_[row.firstCell + k];
  if (end & kNoValue) return std::nullopt;
  const std::size_t start = row.firstCell + k == 0 ? 0 : cellEnds_[row.firstCell + k - 1] & ~kNoValue;
  return std::string_view(cellBytes_).substr(start, end - start);
}
