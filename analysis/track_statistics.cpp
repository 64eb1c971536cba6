#include "analysis/track_statistics.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/groups_in_order.h"
#include "platform/parallel_slices.h"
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

// A track's artist, genre, or album with its album artist (else its
// artist), as a group of the texts counted.
class TextIdentity {
 public:
  enum class Of : std::uint8_t { Artist, Album, Genre };

  TextIdentity(Of of, const TrackFigureKeys& keys, QueriedEntries& entries, const std::vector<std::size_t>& places)
      : of_(of), keys_(keys), entries_(entries), places_(places) {}

  bool spell(std::size_t item, std::string& out) {
    const TrackFigures figures = keys_.figuresOf(entries_.dictionary(places_[item]));
    const std::optional<std::string_view> text = of_ == Of::Artist  ? figures.artist
                                                 : of_ == Of::Genre ? figures.genre
                                                                    : figures.album;
    if (!text) return false;
    text_ = *text;
    if (of_ == Of::Album) {
      albumArtist_ = figures.albumArtist ? *figures.albumArtist : figures.artist.value_or("");
      appendPrefixed(out, albumArtist_);
    }
    out += text_;
    return true;
  }
  void fold(std::string& out) {
    if (of_ == Of::Album) {
      folded_.clear();
      folder_.append(folded_, albumArtist_);
      appendPrefixed(out, folded_);
    }
    folder_.append(out, text_);
  }

 private:
  Of of_;
  const TrackFigureKeys& keys_;
  QueriedEntries& entries_;
  const std::vector<std::size_t>& places_;
  std::string_view text_, albumArtist_;
  std::string folded_;
  TextFolder folder_;
};

}  // namespace

TrackStatistics::TrackStatistics(const plist::Document& document, QueriedEntries& entries,
                                 const std::vector<std::size_t>& places) {
  const TrackFigureKeys keys(document);
  const unsigned slices = workSlices(places.size());
  // A table of totals for each slice, added up at the end.
  std::vector<TrackTotals> totals(slices);
  forEachSlice(places.size(), slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) totals[slice].add(keys.figuresOf(entries.dictionary(places[i])));
  });
  for (const TrackTotals& part : totals) {
    totals_.tracks += part.tracks;
    totals_.time += part.time;
    totals_.size += part.size;
    totals_.plays += part.plays;
  }
  // Each kind of text on its own: one kind's groups are given back before
  // the next kind's are found.
  auto distinct = [&](TextIdentity::Of of) {
    return groupInOrder(places.size(), slices, [&] { return TextIdentity(of, keys, entries, places); })
        .firstItems.size();
  };
  artists_ = distinct(TextIdentity::Of::Artist);
  albums_ = distinct(TextIdentity::Of::Album);
  genres_ = distinct(TextIdentity::Of::Genre);
}
