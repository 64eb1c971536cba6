/*
 * Finds the repeats with a counting sort over group numbers: one pass sizes the groups, the next
 * gives each its range of the result, and the last drops every place into its group's range.
 */
#include "analysis/duplicate_tracks.h"

#include <cstdint>

#include "analysis/entry_groups.h"

std::vector<KeyName> defaultDuplicateKeys() { return {KeyName::bare("Name"), KeyName::bare("Artist")}; }

std::vector<std::size_t> duplicatePlaces(const std::vector<KeyName>& keys, const std::vector<std::size_t>& places,
                                         const plist::Document& document, QueriedEntries& entries) {
  EntryGroups groups(keys, places, document, entries);
  std::vector<std::size_t> sizes(groups.count(), 0);
  for (std::size_t i = 0; i < places.size(); ++i) ++sizes[groups.groupOf(i)];
  // Where each group of duplicates starts in the result: groups are
  // numbered in the order they first come.
  std::vector<std::size_t> next(groups.count());
  std::size_t total = 0;
  for (std::size_t group = 0; group < sizes.size(); ++group) {
    // Sizes 2, 1, 3 give starts 0, 2, 2 and a total of 5: a group of one takes no room, and its
    // start is never used.
    next[group] = total;
    if (sizes[group] >= 2) total += sizes[group];
  }
  std::vector<std::size_t> duplicates(total);
  for (std::size_t i = 0; i < places.size(); ++i) {
    std::uint32_t group = groups.groupOf(i);
    if (sizes[group] >= 2) duplicates[next[group]++] = places[i];
  }
  return duplicates;
}
