// What a run could not use, said after its listing: playlist options that
// chose no playlist, and the tracks without a file that --all would list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/listing_parameters.h"
#include "library/playlist_resolution.h"
#include "library/track_selection.h"
#include "plist/plist_value.h"
#include "query/listing_query.h"

// "-playlist matched no playlist", "-playlistid matched no playlist" (both,
// the pattern's first, when neither chooses one), or "no playlist passed
// -playlist and -playlistid" when each chooses one but none passes both;
// nothing when a playlist is chosen or neither option is given.
std::vector<std::string> playlistChoiceNotes(PlaylistPaths& paths, const QXiTunesListingParameters& params);

// How many of the file's track entries have no file on this computer, and
// that --all lists them: when some do and --all is not given, and either
// `nothingListed` or at least half of them do. A library kept in the cloud
// otherwise lists nothing without a word. `filed` is how many distinct track
// entries the caller knows to have a file (0 where it knows none).
std::optional<std::string> noFileHint(const QXiTunesListingParameters& params, const plist::Document& document,
                                      bool nothingListed, std::size_t filed);

// The query's notes on -where's texts, then both, in that order; `query` is
// the one the listing's entries were selected by.
std::vector<std::string> unusedChoiceNotes(const QXiTunesListingParameters& params,
                                           const ListingQuery::InDocument& query, const plist::Document& document,
                                           bool nothingListed, std::size_t filed);

// How many distinct track entries with a file the records `tracks` stand
// for: without --all each record has one, and each is another entry where
// they are the library's own (`wholeLibrary`) or a track listing's without a
// playlist chosen, whose tracks may repeat; otherwise 0.
std::size_t filedTracks(const TrackRecords& tracks, const QXiTunesListingParameters& params, bool wholeLibrary);
