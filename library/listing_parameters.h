// What a listing selects, and from which file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/track_narrowing.h"
#include "library/playlist_id.h"
#include "library/playlist_members.h"
#include "query/listing_query.h"
#include "query/location_path.h"
#include "query/query_key.h"

// The defaults apply no test.
struct QXiTunesListingParameters {
  std::string name = "*";  // shell patterns, letter case ignored
  std::string genre = "*";
  std::string artist = "*";
  std::string album = "*";
  std::int32_t purchased = -1;  // -1 any track, 0 those not bought, 1 those bought
  std::int32_t tid = -1;        // -1 any track, else the one track ID
  // The playlists whose name (or, when the pattern holds a slash, whose path)
  // matches; nothing for the whole library in library order.
  std::optional<std::string> playlist;
  // The one playlist of this persistent ID or number; with a pattern as well,
  // a playlist must pass both.
  std::optional<PlaylistId> playlistId;
  // The library file; nothing for the user's own, "-" for standard input.
  std::optional<std::string> library;
  // -where, -sort and -limit, after every selection above.
  ListingQuery query;
  // `now` for the ages of -where: seconds since 2001-01-01T00:00:00Z.
  double now = 0;
  // `now` is the file's top-level "Date" instead (-now export).
  bool nowFromExport = false;
  // Smart playlists hold what their rules select now (--live).
  bool live = false;
  // What each playlist holds, made once the file is loaded and shared by the
  // parts of the run, so that a smart playlist is evaluated once.
  mutable std::shared_ptr<PlaylistMembers> members;
  // How the query's `path` of a track is rewritten, as %{path} is.
  PathRewrite pathRewrite;
  // Every track entry a record, also one without a text "Name" or "Location".
  bool allTracks = false;
  // The keys of -by, warned of as the query's are.
  std::vector<KeyName> groupKeys;
  // --missing and --duplicates, after the query of a track listing.
  TrackNarrowing narrowing;
  // Whether a listing lists the tracks or the chosen playlists; a sink of a
  // file for each playlist or of a library file lists tracks.
  enum class Listed { Tracks, Playlists };
  Listed listed = Listed::Tracks;
};
