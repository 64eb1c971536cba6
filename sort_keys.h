// The keys of -sort, and the stable order they give a listing's entries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "query_key.h"

class SortKeys {
 public:
  struct Key {
    KeyName name;
    bool descending = false;
  };

  // The keys of `text`, `KEY [asc|desc]` separated by commas, or what is
  // wrong with it.
  static std::variant<SortKeys, std::string> parse(std::string_view text);

  const std::vector<Key>& keys() const { return keys_; }
  bool readsPath() const;

  // Orders `places`, places of `entries` whose dictionaries are values of
  // `document`, by the first key, ties by the next, remaining ties as they
  // stand. By kind: numbers, dates, texts, booleans, then the rest, equal
  // among themselves; an entry without the key last, in either direction.
  void sort(std::vector<std::size_t>& places, const plist::Document& document, QueriedEntries& entries) const;

 private:
  std::vector<Key> keys_;
};
