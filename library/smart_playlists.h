// The smart playlists of a listing's file: each decoded when first asked
// for, its rules and limit written once, a list whose rules cannot be read
// said once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/smart_rules.h"
#include "plist/plist_value.h"

class SmartPlaylists {
 public:
  // A smart playlist's settings, and its rules and limit as the query
  // language writes them.
  struct Written {
    SmartInfo info;
    std::string rules;
    std::string limit;
    bool unknownField = false;                  // the rules name a field -where cannot
    std::vector<std::uint64_t> playlistsNamed;  // by their rules, as persistent IDs
  };

  // `playlists` is the file's "Playlists"; `now` the instant the zone of
  // the library's dates is found near. `warn` is given each warning, without
  // the program's name.
  SmartPlaylists(plist::Value playlists, const plist::Document& document, double now,
                 std::function<void(std::string_view)> warn);

  // Whether entry `index` is a smart playlist, whatever its rules.
  bool isSmart(std::size_t index) const;
  // Its rules written; nothing for a playlist that is not smart, and for one
  // whose rules cannot be read, which `warn` is told once unless `quiet`.
  const Written* writtenOf(std::size_t index, bool quiet = false);
  // Why the rules of entry `index` cannot be read: "its rules cannot be
  // read: ..."; empty where they can.
  const std::string& failureOf(std::size_t index);
  // The name of entry `index`, as the messages call it.
  std::string_view nameOf(std::size_t index) const;
  // The library's zone (library_zone.h), found when first asked for, unless
  // a caller that read the tracks anyway found it first.
  std::int64_t zoneOffset();
  void knowZoneOffset(std::int64_t offset);

 private:
  struct Slot {
    bool decoded = false;
    bool said = false;
    std::optional<Written> written;
    std::string failure;
  };
  Slot& decoded(std::size_t index);

  plist::Value playlists_;
  const plist::Document& document_;
  double now_;
  std::function<void(std::string_view)> warn_;
  std::optional<std::int64_t> zoneOffset_;
  // By index, made when first asked for: a document can hold a playlist in
  // every few bytes, few of them smart.
  std::unordered_map<std::size_t, Slot> slots_;
};
