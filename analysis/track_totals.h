// The figures of track entries that the analyses add up.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "plist/plist_value.h"

// Sums of 64-bit values stay exact in 128 bits however many tracks a file
// holds, even when its values are chosen to add up past 2^64.
__extension__ using WideCount = unsigned __int128;

// What one track entry holds of the keys the analyses read: the integers
// that are at least 0, the texts; nothing for any other value.
struct TrackFigures {
  std::optional<std::uint64_t> time;   // "Total Time", milliseconds
  std::optional<std::uint64_t> size;   // "Size", bytes
  std::optional<std::uint64_t> plays;  // "Play Count"
  std::optional<std::string_view> artist, albumArtist, album, genre;
};

// The keys of TrackFigures, looked up once in a document, so that an entry
// is read in one pass over its keys' ids.
class TrackFigureKeys {
 public:
  explicit TrackFigureKeys(const plist::Document& document);
  TrackFigures figuresOf(plist::Value entry) const;

 private:
  std::uint32_t time_, size_, plays_, artist_, albumArtist_, album_, genre_;
};

struct TrackTotals {
  WideCount tracks = 0;
  WideCount time = 0;
  WideCount size = 0;
  WideCount plays = 0;

  void add(const TrackFigures& figures) {
    ++tracks;
    time += figures.time.value_or(0);
    size += figures.size.value_or(0);
    plays += figures.plays.value_or(0);
  }
};
