// The listings of a loaded library through a sink: its tracks, its
// playlists, a file for each playlist, and a library file.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "library/library_source.h"
#include "library/listing_parameters.h"
#include "library/listing_sink.h"
#include "library/track_selection.h"
#include "plist/plist_value.h"

// Sets the parameters' `now` to the file's top-level "Date" where they take
// it from there; the failure of the command line where the file has none.
std::optional<QXiTunesLoadFailure> settleNow(QXiTunesListingParameters& params, const plist::Document& document);

// One warning for each key of the query, then of -by, then of `sinkKeys`,
// that no dictionary of the document has; `query` is the parameters' query
// in that document.
void warnOfMissingKeys(const QXiTunesListingParameters& params, const ListingQuery::InDocument& query,
                       const plist::Document& document, const std::function<void(std::string_view)>& warn,
                       const std::vector<KeyName>& sinkKeys = {});

// What the run could not use (unusedChoiceNotes()), said after the listing
// and before the sink's own last words.
void noteUnusedChoices(const QXiTunesListingParameters& params, const ListingQuery::InDocument& query,
                       const plist::Document& document, bool nothingListed, std::size_t filed, ListingSink& sink);

// The record of element `index` of the playlist entries, made when it is
// visited and kept only by those who keep it.
std::shared_ptr<QXiTunesPlaylist> playlistRecordAt(const plist::SharedValue& entries, std::size_t index);

// The tracks that the track filters passed, values of `document`, as the
// query and the narrowing select them; `records` is how many records the
// library made of its entries, and `firstPlaylist` the first chosen playlist
// the tracks come from, null for the whole library.
void writeTrackListing(const TrackRecords& tracks, std::size_t records, const QXiTunesPlaylist* firstPlaylist,
                       const plist::Document& document, const QXiTunesListingParameters& params, ListingSink& sink);

// The chosen playlists of `playlistEntries`, in library order or as the query
// orders them; the track filters play no part. The caller has made the
// members of `params` (startPlaylistMembers()).
void writePlaylistListing(const TrackRecords& tracks, const plist::SharedValue& playlistEntries,
                          const QXiTunesListingParameters& params, ListingSink& sink);

// Each playlist that is given a file, as the track listing would list it
// alone, in a file of its own.
void writePlaylistFiles(const TrackRecords& tracks, const plist::SharedValue& playlistEntries,
                        const QXiTunesListingParameters& params, ListingSink& sink, PlaylistFilesSink& files);

// The tracks that the track listing lists, then the chosen playlists with the
// folders they sit in: `chosenPlaylists` by index, null for every one;
// `records` as for writeTrackListing().
void writeLibraryFile(const TrackRecords& tracks, std::size_t records, const plist::Document& document,
                      const std::vector<std::size_t>* chosenPlaylists, const QXiTunesListingParameters& params,
                      ListingSink& sink, LibraryFileSink& library);
