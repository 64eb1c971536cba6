// What a run could not use, said after its listing: playlist options that
// chose no playlist, and the tracks without a file that --all would list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/listing_parameters.h"
#include "library/playlist_resolution.h"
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
// otherwise lists nothing without a word. `filed` is how many of the
// library's entries the caller knows to have a file: the records made of them
// without --all, one an entry.
std::optional<std::string> noFileHint(const QXiTunesListingParameters& params, const plist::Document& document,
                                      bool nothingListed, std::size_t filed);

// The query's notes on -where's texts, then both, in that order; `query` is
// the one the listing's entries were selected by.
std::vector<std::string> unusedChoiceNotes(const QXiTunesListingParameters& params,
                                           const ListingQuery::InDocument& query, const plist::Document& document,
                                           bool nothingListed, std::size_t filed);
