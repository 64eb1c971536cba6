/*
 * Collects the track records of a listing and then reduces them to the places its query and
 * narrowing keep. The item IDs of a playlist are looked up in the track index, filtered and
 * appended to the caller's vector. select() reads that vector through TrackEntries and returns
 * positions in it, not records, so the vector must stay unchanged while a Selection is used.
 * startPlaylistMembers() comes before whatever needs a playlist's evaluated items: without
 * params.members the stored items are taken.
 */
#include "library/track_selection.h"

#include "query/shell_pattern.h"
#include "query/track_path.h"

namespace {

const char* cString(QXiTunesTrack::Text text) { return text ? text->data() : ""; }

}  // namespace

bool passesTrackFilters(const QXiTunesTrack& track, const QXiTunesListingParameters& params) {
  // A tid or purchased of -1 switches its test off. Otherwise purchased 1 keeps the purchased
  // tracks, and another value such as 0 keeps those that are not.
  return matchesShellPattern(cString(track.trackName()), params.name.c_str()) &&
         matchesShellPattern(cString(track.trackGenre()), params.genre.c_str()) &&
         matchesShellPattern(cString(track.trackArtist()), params.artist.c_str()) &&
         matchesShellPattern(cString(track.trackAlbum()), params.album.c_str()) &&
         (params.tid == -1 || track.trackID() == params.tid) &&
         (params.purchased == -1 || track.trackPurchased() == (params.purchased == 1));
}

namespace {

void appendTracksOf(std::span<const std::int32_t> ids, const QXiTunesListingParameters& params,
                    const TrackIndex& tracks, TrackRecords& out) {
  // A playlist's tracks lie anywhere in the document, each record a cache
  // miss: fetching it eight tracks ahead overlaps the misses.
  std::vector<const std::shared_ptr<QXiTunesTrack>*> found;
  for (std::int32_t id : ids) {
    // IDs without a record are dropped here, so the loop below can look ahead without null checks.
    // An ID listed twice is kept twice, in the order given.
    if (const std::shared_ptr<QXiTunesTrack>* track = tracks.find(id)) found.push_back(track);
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    // With ten found tracks, the first two passes fetch the ninth and the tenth, and the later
    // passes have nothing left to fetch.
    if (i + 8 < found.size()) __builtin_prefetch(found[i + 8]->get());
    if (passesTrackFilters(*found[i]->get(), params)) out.push_back(*found[i]);
  }
}

// The span looks into a vector owned by the members or by the playlist, so it must not outlive
// either. `index` and `playlist` have to name the same entry.
std::span<const std::int32_t> heldIds(std::size_t index, const QXiTunesPlaylist& playlist,
                                      const QXiTunesListingParameters& params) {
  const std::vector<std::int32_t>* evaluated = params.members ? params.members->evaluated(index) : nullptr;
  return evaluated != nullptr ? std::span<const std::int32_t>(*evaluated) : playlist.itemTrackIDs();
}

}  // namespace

void appendPlaylistTracks(const QXiTunesPlaylist& playlist, const QXiTunesListingParameters& params,
                          const TrackIndex& tracks, TrackRecords& out) {
  appendTracksOf(playlist.itemTrackIDs(), params, tracks, out);
}

void appendHeldTracks(std::size_t index, const QXiTunesPlaylist& playlist, const QXiTunesListingParameters& params,
                      const TrackIndex& tracks, TrackRecords& out) {
  appendTracksOf(heldIds(index, playlist, params), params, tracks, out);
}

std::size_t heldTrackCount(std::size_t index, const QXiTunesPlaylist& playlist, const QXiTunesListingParameters& params,
                           const TrackIndex& tracks) {
  std::size_t count = 0;
  // Adds 1 for an ID with a record and 0 for one without. Repeated items count each time, and the
  // track filters play no part.
  for (std::int32_t id : heldIds(index, playlist, params)) count += tracks.find(id) != nullptr;
  return count;
}

// A second call for the same document returns at once and keeps the first call's members and
// `warn`; another document replaces them.
void startPlaylistMembers(const QXiTunesListingParameters& params, const plist::SharedValue& playlistEntries,
                          std::function<void(std::string_view)> warn) {
  // Those of an earlier query of the same parameters stand for another file.
  if (params.members && params.members->document() == playlistEntries.document.get()) return;
  const plist::Document& document = *playlistEntries.document;
  // -now export is settled after the tracks are chosen, which it counts from already.
  double now = params.now;
  plist::Value date = document.root().objectForKey("Date");
  // If the file has no Date, or one of another kind, the time in the parameters stands.
  if (params.nowFromExport && date.is(plist::Kind::Date)) now = date.date();
  params.members = std::make_shared<PlaylistMembers>(playlistEntries.document, playlistEntries.value, now, params.live,
                                                     std::move(warn));
}

void fetchTrack(const TrackRecords& tracks, std::size_t place, unsigned step) {
  // Each step follows a pointer that the step before has fetched, so steps taken out of order
  // would wait for the very memory they are meant to have ready.
  switch (step) {
    case 0:
      __builtin_prefetch(&tracks[place]);
      break;
    case 1:
      __builtin_prefetch(tracks[place].get());
      break;
    case 2:
      tracks[place]->prefetch();
      break;
    default:
      tracks[place]->prefetchEntries();
      break;
  }
}

bool TrackEntries::listingValues(std::size_t place, ListingKey key, std::vector<std::string_view>& values) {
  if (members_ == nullptr || (key != ListingKey::Playlist && key != ListingKey::PlaylistId)) return false;
  // The answer is true even if nothing is appended: a track in no playlist has an empty list,
  // while false says that this key is not answered here.
  members_->appendPlaylistsOf(tracks_[place]->trackID(), key, values);
  return true;
}

std::optional<std::string_view> TrackEntries::path(std::size_t place) {
  // The result is a view of path_, the one buffer used for every place, so it holds only until the
  // next call.
  if (readTrackPath(*tracks_[place], &rewrite_, path_) == TrackPath::None) return std::nullopt;
  return path_;
}

Selection select(const TrackRecords& tracks, const QXiTunesListingParameters& params, ListingQuery::InDocument& query,
                 const plist::Document& document, ListingSink& sink) {
  Selection selection;
  // When this is true `places` stays empty, so a caller must look at everyTrack first.
  selection.everyTrack = params.query.isEmpty() && params.narrowing.isEmpty();
  selection.nonePassedQuery = tracks.empty();
  if (!selection.everyTrack) {
    TrackEntries entries(tracks, params.pathRewrite, params.members.get());
    selection.places = query.placesOf(tracks.size(), entries);
    // Noted before apply() gets the places: if the query keeps three and the narrowing drops them
    // all, this stays false.
    selection.nonePassedQuery = selection.places.empty();
    selection.noteAfterListing = params.narrowing.apply(selection.places, document, entries,
                                                        [&sink](std::string_view word) { sink.note(word); });
  }
  return selection;
}
