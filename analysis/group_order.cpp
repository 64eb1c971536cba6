/*
 * Resolves the keys of a sort to columns of a table of groups, then orders group numbers by those
 * columns. groupSortKeys() comes first, and orderGroups() needs the same `byKeys`, since a key
 * column is held as an index into them. Figures are compared here, while key values are sorted by
 * SortKeys through the groups' first entries and led back to group numbers.
 */
#include "analysis/group_order.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

namespace {

using Column = GroupSortKey::Column;

constexpr std::array<std::pair<std::string_view, Column>, 4> kFigures = {
    {{"Tracks", Column::Tracks}, {"Time", Column::Time}, {"Size", Column::Size}, {"Plays", Column::Plays}}};

// A column's name as a key of -sort is matched: spaces dropped, ASCII
// letters in lower case.
std::string matchedForm(std::string_view name) {
  std::string form;
  for (char c : name) {
    if (isQuerySpace(c)) continue;
    form += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return form;
}

WideCount figureOf(const TrackTotals& totals, Column column) {
  switch (column) {
    case Column::Time:
      return totals.time;
    case Column::Size:
      return totals.size;
    case Column::Plays:
      return totals.plays;
    case Column::Key:
    case Column::Tracks:
      break;
  }
  return totals.tracks;
}

}  // namespace

std::variant<std::vector<GroupSortKey>, std::string> groupSortKeys(const SortKeys& sort,
                                                                   const std::vector<KeyName>& byKeys) {
  std::vector<GroupSortKey> columns;
  for (const SortKeys::Key& key : sort.keys()) {
    const std::string wanted = matchedForm(key.name.text);
    GroupSortKey column{Column::Key, 0, key.descending};
    // The -by keys are tried before the figures, so one named "Size" hides the figure of that
    // name; of two that match alike, the first is taken.
    auto named = std::find_if(byKeys.begin(), byKeys.end(),
                              [&wanted](const KeyName& by) { return matchedForm(by.text) == wanted; });
    if (named != byKeys.end()) {
      column.key = static_cast<std::size_t>(named - byKeys.begin());
    } else if (auto figure = std::find_if(kFigures.begin(), kFigures.end(),
                                          [&wanted](const auto& f) { return matchedForm(f.first) == wanted; });
               figure != kFigures.end()) {
      column.column = figure->second;
    } else {
      std::string names;
      for (const KeyName& by : byKeys) names += by.text + ", ";
      for (const auto& f : kFigures) names += std::string(f.first) + ", ";
      // Drops the last ", ", which is there even without -by keys because the figures are listed.
      names.resize(names.size() - 2);
      return "no column " + key.name.text + "; the columns are " + names;
    }
    columns.push_back(column);
  }
  return columns;
}

void orderGroups(std::vector<std::uint32_t>& order, const std::vector<GroupSortKey>& sortKeys,
                 const std::vector<KeyName>& byKeys, const std::function<TrackTotals(std::uint32_t group)>& totalsOf,
                 const EntryGroups& groups, const plist::Document& document, QueriedEntries& entries) {
  // Each key a stable sort, the last first: the first key then decides, the
  // next its ties, and so on.
  for (auto key = sortKeys.rbegin(); key != sortKeys.rend(); ++key) {
    if (key->column != Column::Key) {
      // Indexed by group number, not by position in `order`, and filled beforehand so that totals
      // are worked out once per group, not at each comparison.
      std::vector<WideCount> figures(groups.count());
      for (std::uint32_t group : order) figures[group] = figureOf(totalsOf(group), key->column);
      std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        // Both directions compare strictly, so equal figures keep the order left by the passes
        // before.
        return key->descending ? figures[a] > figures[b] : figures[a] < figures[b];
      });
      continue;
    }
    // A group's value is its first entry's, as its cell shows it.
    std::vector<std::size_t> places;
    // An entry falls in one group only, so first places differ and each leads back to a single
    // group.
    std::unordered_map<std::size_t, std::uint32_t> groupAt;
    places.reserve(order.size());
    for (std::uint32_t group : order) {
      places.push_back(groups.firstPlace(group));
      groupAt.emplace(groups.firstPlace(group), group);
    }
    // This pass too must leave ties as they stand, or the order made by the less significant keys
    // would be lost.
    SortKeys({{byKeys[key->key], key->descending}}).sort(places, document, entries);
    // With groups 2 and 0 first met at places 7 and 0, an order of places 0, 7 gives groups 0, 2.
    for (std::size_t i = 0; i < places.size(); ++i) order[i] = groupAt.at(places[i]);
  }
}
