// The keys of -sort, and the stable order they give a listing's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "query/query_key.h"

class SortKeys {
 public:
  struct Key {
    KeyName name;
    bool descending = false;
  };

  // The keys of `text`, `KEY [asc|desc]` separated by commas, or what is
  // wrong with it. Without directions every key is ascending, and a bare
  // key's last word is its own even when it is asc or desc.
  enum class Directions : std::uint8_t { Allowed, None };
  SortKeys() = default;
  explicit SortKeys(std::vector<Key> keys) : keys_(std::move(keys)) {}
  static std::variant<SortKeys, std::string> parse(std::string_view text, Directions directions = Directions::Allowed);

  const std::vector<Key>& keys() const { return keys_; }
  bool readsPath() const;
  // Reads its keys as a comparison of two files does (KeyName::asChangeKey).
  void readChangeKeys();

  // Orders `places`, places of `entries` whose dictionaries are values of
  // `document`, by the first key, ties by the next, remaining ties as they
  // stand. By kind: numbers, dates, texts, booleans, then the rest, equal
  // among themselves; an entry without the key last, in either direction.
  // `found` are the keys found in the document, keysIn() it: a listing
  // sorted again and again, as each playlist of -m3udir, finds them once.
  void sort(std::vector<std::size_t>& places, const std::vector<EntryKey>& found, QueriedEntries& entries) const;
  void sort(std::vector<std::size_t>& places, const plist::Document& document, QueriedEntries& entries) const {
    sort(places, keysIn(document), entries);
  }
  std::vector<EntryKey> keysIn(const plist::Document& document) const;

 private:
  std::vector<Key> keys_;
};
