#include "analysis/track_statistics.h"

#include <cstdint>
#include <cstring>

#include "query/folded_text.h"

namespace {

// The first of a pair is length-prefixed, so that no two pairs run together
// alike.
void appendPrefixed(std::string& out, std::string_view text) {
  auto size = static_cast<std::uint64_t>(text.size());
  char bytes[sizeof size];
  std::memcpy(bytes, &size, sizeof size);
  out.append(bytes, sizeof size);
  out += text;
}

}  // namespace

void TrackStatistics::DistinctTexts::addSpelling(std::string_view first, std::string_view second, bool pair) {
  scratch_.clear();
  if (pair) appendPrefixed(scratch_, first);
  scratch_ += pair ? second : first;
  if (!spellings_.insert(scratch_).second) return;
  scratch_.clear();
  if (pair) {
    folded_.clear();
    folder_.append(folded_, first);
    appendPrefixed(scratch_, folded_);
    folder_.append(scratch_, second);
  } else {
    folder_.append(scratch_, first);
  }
  distinct_.insert(scratch_);
}

void TrackStatistics::add(plist::Value entry) {
  TrackFigures figures = keys_.figuresOf(entry);
  totals_.add(figures);
  if (figures.artist) artists_.add(*figures.artist);
  if (figures.genre) genres_.add(*figures.genre);
  if (figures.album) {
    std::string_view albumArtist = figures.albumArtist ? *figures.albumArtist : figures.artist.value_or("");
    albums_.addPair(albumArtist, *figures.album);
  }
}
