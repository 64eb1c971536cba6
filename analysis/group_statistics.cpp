#include "analysis/group_statistics.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "analysis/terminal_columns.h"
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
  std::vector<GroupTotals> totals(groups.count());
  for (std::size_t i = 0; i < places.size(); ++i) {
    const std::uint32_t of = groups.groupOf(i);
    GroupTotals& group = totals[of];
    ++group.tracks;
    std::uint64_t* sums[] = {&group.time, &group.size, &group.plays};
    for (std::size_t f = 0; f < 3; ++f) {
      if (__builtin_add_overflow(*sums[f], figuresOf[i][f], sums[f])) ++carries_[of][f];
    }
  }
  std::vector<std::array<std::uint64_t, 3>>().swap(figuresOf);
  std::vector<std::uint32_t> order(groups.count());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return totals[a].tracks > totals[b].tracks; });
  totals_ = std::move(totals);
  orderGroups(
      order, sortKeys, keys_, [this](std::uint32_t group) { return totalsOf(group); }, groups, document, entries);
  const std::size_t shown =
      limit ? static_cast<std::size_t>(std::min<std::uint64_t>(*limit, order.size())) : order.size();
  // Only the groups shown have their cells made, on the threads, each
  // slice's into a block of its own joined in order after.
  const unsigned cellSlices = readOnOneThread(keys_) ? 1 : workSlices(shown);
  cells_.resize(cellSlices);
  std::vector<std::size_t> firstRows(cellSlices);
  forEachSlice(shown, cellSlices, [&](unsigned slice, std::size_t first, std::size_t last) {
    GroupCells cells(keys_, document, form);
    Cells& into = cells_[slice];
    firstRows[slice] = first;
    into.views.reserve((last - first) * cells.keys());
    if (form == GroupCells::Form::Text) into.columns.reserve(into.views.capacity());
    std::string scratch;
    for (std::size_t row = first; row < last; ++row) {
      for (std::size_t k = 0; k < cells.keys(); ++k) {
        std::optional<std::string_view> cell = cells.cell(entries, groups.firstPlace(order[row]), k, scratch);
        if (!cell) {
          into.views.emplace_back();
        } else if (cell->data() == scratch.data()) {
          into.views.push_back(into.keep(*cell));
        } else {
          // A view with no data is a cell without a value.
          into.views.push_back(cell->empty() ? std::string_view("") : *cell);
        }
        if (form == GroupCells::Form::Text) {
          into.columns.push_back(
              static_cast<std::uint32_t>(cell ? std::min<std::size_t>(terminalColumns(*cell), kManyColumns) : 0));
        }
      }
    }
  });
  order.resize(shown);
  order_ = std::move(order);
  firstRows_ = std::move(firstRows);
}

GroupStatistics::Row GroupStatistics::row(std::size_t i) const {
  // The slice whose cells hold the row's: the last to begin at or before it.
  const auto slice =
      static_cast<std::size_t>(std::upper_bound(firstRows_.begin(), firstRows_.end(), i) - firstRows_.begin() - 1);
  const std::size_t at = (i - firstRows_[slice]) * keys_.size();
  const Cells& cells = cells_[slice];
  return Row{totalsOf(order_[i]), cells.views.data() + at, cells.columns.empty() ? nullptr : cells.columns.data() + at};
}

TrackTotals GroupStatistics::totalsOf(std::uint32_t group) const {
  const GroupTotals& sums = totals_[group];
  TrackTotals totals{sums.tracks, sums.time, sums.size, sums.plays};
  if (auto carried = carries_.find(group); carried != carries_.end()) {
    totals.time += WideCount(carried->second[0]) << 64;
    totals.size += WideCount(carried->second[1]) << 64;
    totals.plays += WideCount(carried->second[2]) << 64;
  }
  return totals;
}

std::string_view GroupStatistics::Cells::keep(std::string_view made) {
  constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  if (made.size() > room) {
    room = std::max(kBlockBytes, made.size());
    blocks.push_back(std::make_unique_for_overwrite<char[]>(room));
    next = blocks.back().get();
  }
  // Never empty: no data is a cell without a value.
  if (made.empty()) return std::string_view("");
  std::copy(made.begin(), made.end(), next);
  const std::string_view kept(next, made.size());
  next += made.size();
  room -= made.size();
  return kept;
}

std::optional<std::string_view> GroupStatistics::cell(const Row& row, std::size_t k) const {
  const std::string_view cell = row.cells[k];
  if (cell.data() == nullptr) return std::nullopt;
  return cell;
}

std::size_t GroupStatistics::columns(const Row& row, std::size_t k) const {
  // Counted again where not kept: past the count kept, or cells made as JSON.
  if (row.columns == nullptr || row.columns[k] == kManyColumns) return terminalColumns(row.cells[k]);
  return row.columns[k];
}
