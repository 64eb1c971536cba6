// What --stats tells of a set of tracks: their totals and how many distinct
// artists, albums and genres they have.
#pragma once

#include <cstddef>
#include <vector>

#include "analysis/track_totals.h"
#include "query/query_key.h"

class TrackStatistics {
 public:
  // Of `places`, places of `entries` whose dictionaries are track entries of
  // `document`; a track listed twice counts twice in the totals. Texts are
  // told apart in the folded form.
  TrackStatistics(const plist::Document& document, QueriedEntries& entries, const std::vector<std::size_t>& places);

  const TrackTotals& totals() const { return totals_; }
  std::size_t artists() const { return artists_; }
  std::size_t albums() const { return albums_; }
  std::size_t genres() const { return genres_; }

 private:
  TrackTotals totals_;
  std::size_t artists_ = 0, albums_ = 0, genres_ = 0;
};
