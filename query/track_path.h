// A track's path, as the key `path` and %{path} give it: its "Location"
// decoded, then moved by -pathfrom and -pathto.
#pragma once

#include <string>

#include "QXiTunesTrack.h"
#include "query/location_path.h"

enum class TrackPath {
  None,     // the track has no Location
  Decoded,  // the path stands as the Location names it
  Moved,    // the rewrite moved it: its part after the rewrite's `to()` is its own
};

// Decodes the path of `track` into `path`, whose room a listing reuses from
// track to track, and moves it by `rewrite` when one is given; `path` is
// empty for a track without a Location.
TrackPath readTrackPath(const QXiTunesTrack& track, PathRewrite* rewrite, std::string& path);
