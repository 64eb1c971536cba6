/*
 * Reads the figures of a track entry in one walk over its keys, comparing ids that the constructor
 * looked up once. Those ids belong to one document, so figuresOf may only be given entries of that
 * same document.
 */
#include "analysis/track_totals.h"

namespace {

std::optional<std::uint64_t> countOf(plist::Value value) {
  if (!value.is(plist::Kind::Integer)) return std::nullopt;
  // The sign is tested only for signed values: an unsigned one past INT64_MAX may come out of
  // integer() as negative, and the cast below restores it, as -1 becomes 2^64 - 1.
  if (!value.isUnsigned() && value.integer() < 0) return std::nullopt;
  return static_cast<std::uint64_t>(value.integer());
}

}  // namespace

TrackFigureKeys::TrackFigureKeys(const plist::Document& document)
    : time_(document.findKey("Total Time")),
      size_(document.findKey("Size")),
      plays_(document.findKey("Play Count")),
      artist_(document.findKey("Artist")),
      albumArtist_(document.findKey("Album Artist")),
      album_(document.findKey("Album")),
      genre_(document.findKey("Genre")) {}

// Should the walk meet a key twice, the later value replaces the earlier, even with nothing when
// it is of the wrong kind.
TrackFigures TrackFigureKeys::figuresOf(plist::Value entry) const {
  TrackFigures figures;
  for (const plist::Value::Entry& item : entry) {
    std::uint32_t id = item.value.keyId();
    // A key the document lacks has the id 0, which no entry stands under.
    if (id == 0) continue;
    if (id == time_) {
      figures.time = countOf(item.value);
    } else if (id == size_) {
      figures.size = countOf(item.value);
    } else if (id == plays_) {
      figures.plays = countOf(item.value);
    } else if (id == artist_) {
      figures.artist = item.value.text();
    } else if (id == albumArtist_) {
      figures.albumArtist = item.value.text();
    } else if (id == album_) {
      figures.album = item.value.text();
    } else if (id == genre_) {
      figures.genre = item.value.text();
    }
  }
  return figures;
}
