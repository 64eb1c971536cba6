/*
 * Narrows a listing in three steps, each working on what the one before left: first the tracks
 * whose file is missing, then duplicates, then the limit. The order matters, as a limit applied
 * first would spend its count on tracks that the other steps drop.
 */
#include "analysis/track_narrowing.h"

#include <cstring>

#include "analysis/duplicate_tracks.h"
#include "analysis/missing_files.h"
#include "query/location_path.h"

std::optional<std::string> TrackNarrowing::apply(std::vector<std::size_t>& places, const plist::Document& document,
                                                 QueriedEntries& entries,
                                                 const std::function<void(std::string_view)>& note) const {
  std::optional<std::string> hint;
  if (missing) {
    MissingFileTally tally;
    std::erase_if(places, [&](std::size_t place) {
      // Only a file: URL names a file here; a feed's or a stream's does not.
      std::optional<std::string_view> location = entries.dictionary(place).objectForKey("Location").text();
      std::optional<std::string_view> path = location && isFileLocation(*location) ? entries.path(place) : std::nullopt;
      if (!path) return true;
      FileCheck check = checkTrackFile(*path);
      tally.count(check);
      if (check.state == FileState::Unreadable) note(std::string(*path) + ": " + std::strerror(check.error));
      // True drops the place, so a track stays only when its file was looked for and not found;
      // unreadable and unchecked ones go as well.
      return check.state != FileState::Missing;
    });
    hint = tally.summary();
  }
  // Only the places still left are handed on: with both options set, a missing track is not
  // compared with a twin whose file exists.
  if (duplicates) places = duplicatePlaces(duplicateKeys, places, document, entries);
  if (limit) applyListingLimit(*limit, places, document, entries);
  return hint;
}
