#include "analysis/track_statistics.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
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

// A track's artist, its album with its album artist (else its artist), and
// its genre: the three kinds of texts counted, each a group. Each track's
// figures are added to `totals` as its entry is first read, so that the
// entries are read in one pass; `added` marks the tracks added, of which
// each identity, one to a thread, adds only those it groups.
class TextIdentity {
 public:
  enum Kind : std::size_t { kArtist, kAlbum, kGenre, kKinds };

  TextIdentity(const TrackFigureKeys& keys, QueriedEntries& entries, const std::vector<std::size_t>& places,
               std::vector<std::uint8_t>& added, TrackTotals& totals)
      : keys_(keys), entries_(entries), places_(places), added_(added), totals_(totals) {}

  bool spell(std::size_t kind, std::size_t item, std::string& out) {
    // Each kind of an item in turn: its entry is read once for all.
    if (item != item_) {
      figures_ = keys_.figuresOf(entries_.dictionary(places_[item]));
      item_ = item;
      if (added_[item] == 0) {
        added_[item] = 1;
        totals_.add(figures_);
      }
    }
    const std::optional<std::string_view> text = kind == kArtist  ? figures_.artist
                                                 : kind == kGenre ? figures_.genre
                                                                  : figures_.album;
    if (!text) return false;
    text_ = *text;
    if (kind == kAlbum) {
      albumArtist_ = figures_.albumArtist ? *figures_.albumArtist : figures_.artist.value_or("");
      appendPrefixed(out, albumArtist_);
    }
    out += text_;
    return true;
  }
  void fold(std::size_t kind, std::string& out) {
    if (kind == kAlbum) {
      folded_.clear();
      folder_.append(folded_, albumArtist_);
      appendPrefixed(out, folded_);
    }
    folder_.append(out, text_);
  }

 private:
  const TrackFigureKeys& keys_;
  QueriedEntries& entries_;
  const std::vector<std::size_t>& places_;
  std::vector<std::uint8_t>& added_;
  TrackTotals& totals_;
  std::size_t item_ = SIZE_MAX;  // whose figures these are
  TrackFigures figures_;
  std::string_view text_, albumArtist_;
  std::string folded_;
  TextFolder folder_;
};

}  // namespace

TrackStatistics::TrackStatistics(const plist::Document& document, QueriedEntries& entries,
                                 const std::vector<std::size_t>& places) {
  const TrackFigureKeys keys(document);
  const unsigned slices = workSlices(places.size());
  // A table of totals for each identity, added up at the end, each in cache
  // lines of its own: the threads add to theirs at each track.
  struct alignas(64) OwnTotals {
    TrackTotals totals;
  };
  std::vector<std::uint8_t> added(places.size(), 0);
  std::deque<OwnTotals> totals;
  std::mutex making;
  const std::vector<GroupsInOrder> groups = groupInOrder(places.size(), slices, TextIdentity::kKinds, [&] {
    std::lock_guard lock(making);
    return TextIdentity(keys, entries, places, added, totals.emplace_back().totals);
  });
  for (const OwnTotals& own : totals) {
    const TrackTotals& part = own.totals;
    totals_.tracks += part.tracks;
    totals_.time += part.time;
    totals_.size += part.size;
    totals_.plays += part.plays;
  }
  artists_ = groups[TextIdentity::kArtist].firstItems.size();
  albums_ = groups[TextIdentity::kAlbum].firstItems.size();
  genres_ = groups[TextIdentity::kGenre].firstItems.size();
}
