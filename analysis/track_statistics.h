// What --stats tells of a set of tracks: their totals and how many distinct
// artists, albums and genres they have.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "analysis/track_totals.h"
#include "platform/seeded_hash.h"
#include "query/folded_text.h"

class TrackStatistics {
 public:
  explicit TrackStatistics(const plist::Document& document) : keys_(document) {}

  // Counts one track entry of the document; a track listed twice counts
  // twice in the totals.
  void add(plist::Value entry);

  const TrackTotals& totals() const { return totals_; }
  std::size_t artists() const { return artists_.count(); }
  std::size_t albums() const { return albums_.count(); }
  std::size_t genres() const { return genres_.count(); }

 private:
  // Texts told apart in the folded form. Each text as the file spells it is
  // folded once: a library repeats its artists and genres track after track.
  class DistinctTexts {
   public:
    void add(std::string_view text) { addSpelling(text, std::string_view()); }
    // A pair of texts, as one.
    void addPair(std::string_view first, std::string_view second) { addSpelling(first, second, true); }
    std::size_t count() const { return distinct_.size(); }

   private:
    void addSpelling(std::string_view first, std::string_view second, bool pair = false);
    // Keyed, so that no file can make its texts share a bucket.
    struct Hash {
      std::size_t operator()(const std::string& text) const { return plist::seededHash(text); }
    };
    std::unordered_set<std::string, Hash> spellings_, distinct_;
    TextFolder folder_;
    std::string scratch_, folded_;
  };

  TrackFigureKeys keys_;
  TrackTotals totals_;
  DistinctTexts artists_, albums_, genres_;
};
