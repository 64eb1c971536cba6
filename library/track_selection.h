// The tracks a listing selects: the track filters, the items of playlists,
// and the query and the narrowing of --duplicates and --missing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QXiTunesPlaylist.h"
#include "QXiTunesTrack.h"
#include "library/listing_parameters.h"
#include "library/listing_sink.h"
#include "library/playlist_resolution.h"
#include "query/query_key.h"

using TrackRecords = std::vector<std::shared_ptr<QXiTunesTrack>>;

// Step `step` of fetching the track at `place` (see fetchAhead()): its
// record's pointer, its record, its name, artist and entry, its entry's
// values.
void fetchTrack(const TrackRecords& tracks, std::size_t place, unsigned step);

// Whether a track passes the patterns, the track ID and the purchase test. A
// track without a genre or an album is matched as the empty text.
bool passesTrackFilters(const QXiTunesTrack& track, const QXiTunesListingParameters& params);

// Appends the tracks of `playlist` that pass the track filters, in its order.
void appendPlaylistTracks(const QXiTunesPlaylist& playlist, const QXiTunesListingParameters& params,
                          const TrackIndex& tracks, TrackRecords& out);
// The same for `playlist`, entry `index` of the file's playlists, with the
// tracks it holds as the run's members say: under --live, a smart
// playlist's as its rules select them.
void appendHeldTracks(std::size_t index, const QXiTunesPlaylist& playlist, const QXiTunesListingParameters& params,
                      const TrackIndex& tracks, TrackRecords& out);
// The number of the playlist's items, held as appendHeldTracks() finds
// them, that name a track record.
std::size_t heldTrackCount(std::size_t index, const QXiTunesPlaylist& playlist, const QXiTunesListingParameters& params,
                           const TrackIndex& tracks);

// Makes the run's members of the playlists of `playlistEntries`, which
// `warn` tells why a smart playlist holds its stored items.
void startPlaylistMembers(const QXiTunesListingParameters& params, const plist::SharedValue& playlistEntries,
                          std::function<void(std::string_view)> warn);

// The tracks of a listing as its query reads them: a track's path is its
// Location decoded and rewritten, as %{path} shows it.
class TrackEntries final : public QueriedEntries {
 public:
  // `members` gives the playlists that hold a track, where given.
  TrackEntries(const TrackRecords& tracks, PathRewrite rewrite, PlaylistMembers* members = nullptr)
      : tracks_(tracks), rewrite_(std::move(rewrite)), members_(members) {}
  plist::Value dictionary(std::size_t place) override { return tracks_[place]->loadedDictionary(); }
  std::optional<std::string_view> path(std::size_t place) override;
  void fetch(std::size_t place, unsigned step) override { fetchTrack(tracks_, place, step); }
  bool listingValues(std::size_t place, ListingKey key, std::vector<std::string_view>& values) override;

 private:
  const TrackRecords& tracks_;
  PathRewrite rewrite_;  // a copy: the sink's own counts the paths it lists
  PlaylistMembers* members_;
  std::string path_;
};

// The places of a listing's tracks that the query and the narrowing of
// --duplicates and --missing keep, in their order, and what the narrowing
// says after the listing.
struct Selection {
  bool everyTrack = true;
  bool nonePassedQuery = false;  // before the narrowing
  std::vector<std::size_t> places;
  std::optional<std::string> noteAfterListing;
};

// `query` is the parameters' query in `document`. Files that cannot be
// checked are said through `sink`.
Selection select(const TrackRecords& tracks, const QXiTunesListingParameters& params, ListingQuery::InDocument& query,
                 const plist::Document& document, ListingSink& sink);
