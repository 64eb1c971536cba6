#include "library/track_selection.h"

#include "query/shell_pattern.h"
#include "query/track_path.h"

namespace {

const char* cString(QXiTunesTrack::Text text) { return text ? text->data() : ""; }

}  // namespace

bool passesTrackFilters(const QXiTunesTrack& track, const QXiTunesListingParameters& params) {
  return matchesShellPattern(cString(track.trackName()), params.name.c_str()) &&
         matchesShellPattern(cString(track.trackGenre()), params.genre.c_str()) &&
         matchesShellPattern(cString(track.trackArtist()), params.artist.c_str()) &&
         matchesShellPattern(cString(track.trackAlbum()), params.album.c_str()) &&
         (params.tid == -1 || track.trackID() == params.tid) &&
         (params.purchased == -1 || track.trackPurchased() == (params.purchased == 1));
}

void appendPlaylistTracks(const QXiTunesPlaylist& playlist, const QXiTunesListingParameters& params,
                          const TrackIndex& tracks, TrackRecords& out) {
  // A playlist's tracks lie anywhere in the document, each record a cache
  // miss: fetching it eight tracks ahead overlaps the misses.
  std::vector<const std::shared_ptr<QXiTunesTrack>*> found;
  for (std::int32_t id : playlist.itemTrackIDs()) {
    if (const std::shared_ptr<QXiTunesTrack>* track = tracks.find(id)) found.push_back(track);
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i + 8 < found.size()) __builtin_prefetch(found[i + 8]->get());
    if (passesTrackFilters(*found[i]->get(), params)) out.push_back(*found[i]);
  }
}

std::optional<std::string_view> TrackEntries::path(std::size_t place) {
  if (readTrackPath(*tracks_[place], &rewrite_, path_) == TrackPath::None) return std::nullopt;
  return path_;
}

Selection select(const TrackRecords& tracks, const QXiTunesListingParameters& params, ListingQuery::InDocument& query,
                 const plist::Document& document, ListingSink& sink) {
  Selection selection;
  selection.everyTrack = params.query.isEmpty() && params.narrowing.isEmpty();
  selection.nonePassedQuery = tracks.empty();
  if (!selection.everyTrack) {
    TrackEntries entries(tracks, params.pathRewrite);
    selection.places = query.placesOf(tracks.size(), entries);
    selection.nonePassedQuery = selection.places.empty();
    selection.noteAfterListing = params.narrowing.apply(selection.places, document, entries,
                                                        [&sink](std::string_view word) { sink.note(word); });
  }
  return selection;
}
