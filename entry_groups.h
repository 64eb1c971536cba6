// The groups a listing's entries fall into by the values of some keys: texts
// equal in the folded form, numbers by value, other kinds by their %{KEY}
// text, a missing key a value of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "query_key.h"

// The keys of `text`, written as -sort's but without directions, or what is
// wrong with it.
std::variant<std::vector<KeyName>, std::string> parseGroupKeys(std::string_view text);

class EntryGroups {
 public:
  // What a group shows of one key: its first entry's value.
  struct Cell {
    std::optional<std::string> text;  // as %{KEY} prints it; nothing where absent
    std::string json;  // as --json writes it
  };

  // Groups `places`, places of `entries` whose dictionaries are values of
  // `document`, by the values `keys` give them.
  EntryGroups(const std::vector<KeyName>& keys, const std::vector<std::size_t>& places, const plist::Document& document,
              QueriedEntries& entries);

  // Groups are numbered from 0 in the order their first entry comes.
  std::size_t count() const { return cells_.size(); }
  // The group of places[i].
  std::uint32_t groupOf(std::size_t i) const { return groupOf_[i]; }
  // One cell per key, in the order of the keys.
  const std::vector<Cell>& cells(std::uint32_t group) const { return cells_[group]; }

 private:
  std::vector<std::uint32_t> groupOf_;
  std::vector<std::vector<Cell>> cells_;
};
