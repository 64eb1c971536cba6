#include "analysis/group_statistics.h"

#include <algorithm>
#include <numeric>

GroupStatistics::GroupStatistics(std::vector<KeyName> keys, const std::vector<std::size_t>& places,
                                 const plist::Document& document, QueriedEntries& entries, GroupCells::Form form,
                                 std::optional<std::uint64_t> limit)
    : keys_(std::move(keys)) {
  EntryGroups groups(keys_, places, document, entries);
  std::vector<TrackTotals> totals(groups.count());
  TrackFigureKeys figures(document);
  for (std::size_t i = 0; i < places.size(); ++i) {
    totals[groups.groupOf(i)].add(figures.figuresOf(entries.dictionary(places[i])));
  }
  std::vector<std::uint32_t> order(groups.count());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return totals[a].tracks > totals[b].tracks; });
  if (limit && *limit < order.size()) order.resize(static_cast<std::size_t>(*limit));
  // Only the groups shown have their cells made.
  GroupCells cells(keys_, document, form);
  rows_.reserve(order.size());
  for (std::uint32_t group : order)
    rows_.push_back(Row{cells.cellsOf(entries, groups.firstPlace(group)), totals[group]});
}
