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

#include "query/query_key.h"

// The keys of `text`, written as -sort's but without directions, or what is
// wrong with it.
std::variant<std::vector<KeyName>, std::string> parseGroupKeys(std::string_view text);

class EntryGroups {
 public:
  // Groups `places`, places of `entries` whose dictionaries are values of
  // `document`, by the values `keys` give them.
  EntryGroups(const std::vector<KeyName>& keys, const std::vector<std::size_t>& places, const plist::Document& document,
              QueriedEntries& entries);

  // Groups are numbered from 0 in the order their first entry comes.
  std::size_t count() const { return firstPlaces_.size(); }
  // The group of places[i].
  std::uint32_t groupOf(std::size_t i) const { return groupOf_[i]; }
  // The place of the group's first entry.
  std::size_t firstPlace(std::uint32_t group) const { return firstPlaces_[group]; }

 private:
  std::vector<std::uint32_t> groupOf_;
  std::vector<std::size_t> firstPlaces_;
};

// What a group shows of its keys: the values of its first entry, as %{KEY}
// prints them on one line (nothing where absent) or as --json writes them.
class GroupCells {
 public:
  enum class Form : std::uint8_t { Text, Json };

  GroupCells(const std::vector<KeyName>& keys, const plist::Document& document, Form form);
  // Appends the cell of key `k` of the entry at `place`; false, and nothing
  // appended, where a table shows it has no value.
  bool appendCell(QueriedEntries& entries, std::size_t place, std::size_t k, std::string& out);
  // The same cell: a text of `document` where that is the cell as it
  // stands, else made into `scratch`; nothing where it has no value.
  std::optional<std::string_view> cell(QueriedEntries& entries, std::size_t place, std::size_t k, std::string& scratch);
  std::size_t keys() const { return keys_.size(); }

 private:
  bool appendCellOf(const EntryValue& value, std::string& out);

  std::vector<EntryKey> keys_;
  Form form_;
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};
