// The order -sort gives the groups of --stats -by: by the table's columns,
// a -by key's or a figure's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/entry_groups.h"
#include "analysis/track_totals.h"
#include "query/sort_keys.h"

struct GroupSortKey {
  enum class Column : std::uint8_t { Key, Tracks, Time, Size, Plays };
  Column column = Column::Tracks;
  std::size_t key = 0;  // which -by key, for Column::Key
  bool descending = false;
};

// The column each key of `sort` names, among a -by key of `byKeys` as
// written there and Tracks, Time, Size and Plays, ASCII case and spaces
// ignored; or, for a key that names none, what to say.
std::variant<std::vector<GroupSortKey>, std::string> groupSortKeys(const SortKeys& sort,
                                                                   const std::vector<KeyName>& byKeys);

// Orders `order`, group numbers of `groups`, by `sortKeys`: a key's values
// as -sort orders them (texts by their folded form, a group without the key
// last either way), figures by value; ties as they stand.
void orderGroups(std::vector<std::uint32_t>& order, const std::vector<GroupSortKey>& sortKeys,
                 const std::vector<KeyName>& byKeys, const std::function<TrackTotals(std::uint32_t group)>& totalsOf,
                 const EntryGroups& groups, const plist::Document& document, QueriedEntries& entries);
