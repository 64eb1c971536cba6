/*
 * Fills the caller's string with a track's decoded location, moved if a rewrite applies, and
 * reports which happened.
 */
#include "query/track_path.h"

TrackPath readTrackPath(const QXiTunesTrack& track, PathRewrite* rewrite, std::string& path) {
  const QXiTunesTrack::Text location = track.trackPathURL();
  if (!location) {
    path.clear();
    return TrackPath::None;
  }
  path = locationPath(*location);
  return rewrite != nullptr && rewrite->apply(path) ? TrackPath::Moved : TrackPath::Decoded;
}
