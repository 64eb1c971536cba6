/*
 * Adds each entry's figures to the row of its group, then sorts the rows, after which a row's
 * position no longer tells its group number.
 */
#include "group_statistics.h"

#include <algorithm>

GroupStatistics::GroupStatistics(std::vector<KeyName> keys, const std::vector<std::size_t>& places,
                                 const plist::Document& document, QueriedEntries& entries)
    : keys_(std::move(keys)), groups_(keys_, places, document, entries) {
  rows_.resize(groups_.count());
  for (std::size_t group = 0; group < rows_.size(); ++group) rows_[group].group = static_cast<std::uint32_t>(group);
  TrackFigureKeys figures(document);
  for (std::size_t i = 0; i < places.size(); ++i) {
    rows_[groups_.groupOf(i)].totals.add(figures.figuresOf(entries.dictionary(places[i])));
  }
  // Stable, so groups 0, 1 and 2 with 3, 5 and 3 tracks come out as 1, 0, 2.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return a.totals.tracks > b.totals.tracks; });
}

void GroupStatistics::keepFirst(std::uint64_t count) {
  if (count < rows_.size()) rows_.resize(static_cast<std::size_t>(count));
}
