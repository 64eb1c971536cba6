// The library: the track and playlist records of one library file, and the
// query that lists the user's tracks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QXiTunesPlaylist.h"
#include "QXiTunesTrack.h"
#include "analysis/track_narrowing.h"
#include "export/library_plist_listing.h"
#include "export/playlist_files.h"
#include "library/playlist_id.h"
#include "output/listing_form.h"
#include "plist/plist_reader.h"
#include "query/listing_query.h"
#include "query/location_path.h"

// What a listing selects, and from which file. The defaults apply no test.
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
  // How the query's `path` of a track is rewritten, as %{path} is.
  PathRewrite pathRewrite;
  // Every track entry a record, also one without a text "Name" or "Location".
  bool allTracks = false;
  // The keys of -by, warned of as the query's are.
  std::vector<KeyName> groupKeys;
  // --missing and --duplicates, after the query of a track listing.
  TrackNarrowing narrowing;
};

// Why a library file could not be loaded: the file, and the reason.
struct QXiTunesLoadFailure {
  std::string file;
  std::string reason;
  int systemError = 0;  // errno, when the file could not be opened or read
  // The user's own file, at its default place: missing there on a first run,
  // it is the player that writes it.
  bool userFile = false;
};

// Where a query reads its library file from, resolved once from the
// parameters' `library`: the user's file under the home directory, a named
// file or standard input.
struct LibrarySource {
  enum class From { UserFile, NamedFile, StandardInput, NoHomeDirectory };
  From from = From::NamedFile;
  // What diagnostics call it: its path, "standard input" or "home directory".
  std::string name;
  std::string whyNoHome;  // for NoHomeDirectory

  static LibrarySource of(const std::optional<std::string>& library);
  static LibrarySource file(std::string path) { return {From::NamedFile, std::move(path), {}}; }
  QXiTunesLoadFailure failure(std::string reason, int systemError = 0) const {
    return {name, std::move(reason), systemError, from == From::UserFile};
  }
};

class QXiTunesLibrary {
 public:
  using TrackArray = std::vector<std::shared_ptr<QXiTunesTrack>>;
  // The records themselves, in the block that holds their document.
  using PlaylistArray = std::vector<QXiTunesPlaylist>;
  // Called with each playlist of a listing in turn; false ends the listing.
  using PlaylistVisitor = std::function<bool(const QXiTunesPlaylistSummary&)>;
  // Given each warning of a query, before its first entry.
  using WarningVisitor = std::function<void(std::string_view)>;
  // Given the places of the tracks a listing lists in `entries`, whose
  // dictionaries are values of `document`.
  using TrackAnalysis = std::function<void(const plist::Document& document, QueriedEntries& entries,
                                           const std::vector<std::size_t>& places)>;

  // Fills tracks and playlists from the library file at `filePath`. When the
  // file cannot be read, is no property list or holds no dictionary at its top
  // level, or memory runs out, says so and leaves both fields as they were.
  std::optional<QXiTunesLoadFailure> loadEverythingFromFile(const std::string& filePath);

  // Null until a load succeeds.
  const std::shared_ptr<TrackArray>& tracks() const { return tracks_; }
  void setTracks(std::shared_ptr<TrackArray> tracks) { tracks_ = std::move(tracks); }
  const std::shared_ptr<PlaylistArray>& playlists() const { return playlists_; }
  void setPlaylists(std::shared_ptr<PlaylistArray> playlists) { playlists_ = std::move(playlists); }

  // Whether `str` matches the shell pattern `pattern` as a whole, ASCII letter
  // case ignored, each byte one character.
  static bool stringMatchesPattern(const char* str, const char* pattern);

  // The tracks of the library file that pass `params`, in library order, or
  // why that file could not be loaded. With a playlist pattern, the tracks of
  // each matching playlist in its order instead, a track as often as it is
  // listed.
  // `firstPlaylist`, when given, is set to the first matching playlist.
  static std::variant<TrackArray, QXiTunesLoadFailure> resultsWithParameters(
      const QXiTunesListingParameters& params, std::shared_ptr<QXiTunesPlaylist>* firstPlaylist = nullptr);

  // Writes one line per result to standard output, or gives the load failure
  // and writes nothing. A failed write ends the listing and is left on
  // stdout's error indicator for the caller.
  static std::optional<QXiTunesLoadFailure> listContentsWithParameters(const QXiTunesListingParameters& params);
  // The same through `form`; what its writer still holds is the caller's to
  // finish.
  static std::optional<QXiTunesLoadFailure> listContentsWithParameters(const QXiTunesListingParameters& params,
                                                                       QXiTunesListingForm& form);

  // Hands the tracks that listContentsWithParameters() would list, before
  // --missing and --duplicates, to `analyse`, or gives the load failure. The
  // warnings of the query and of the group keys go to `warn` first, when
  // given.
  static std::optional<QXiTunesLoadFailure> analyseTracksWithParameters(const QXiTunesListingParameters& params,
                                                                        const TrackAnalysis& analyse,
                                                                        const WarningVisitor& warn = nullptr);

  // Visits the playlists of the library file that the playlist pattern of
  // `params` matches (all of them without one), in library order, or gives
  // why that file could not be loaded; the track filters play no part. The
  // query's warnings, when it has any, go to `warn`.
  static std::optional<QXiTunesLoadFailure> playlistsWithParameters(const QXiTunesListingParameters& params,
                                                                    const PlaylistVisitor& each,
                                                                    const WarningVisitor& warn = nullptr);

  // Writes one line per playlist of playlistsWithParameters() to standard
  // output, as listContentsWithParameters() does for tracks.
  static std::optional<QXiTunesLoadFailure> listPlaylistsWithParameters(const QXiTunesListingParameters& params);
  static std::optional<QXiTunesLoadFailure> listPlaylistsWithParameters(const QXiTunesListingParameters& params,
                                                                        QXiTunesListingForm& form);

  // Each playlist chosen, as listContentsWithParameters() would list it
  // alone, in a file of its own that `form` makes: the playlists that the
  // playlist pattern and ID choose, without them every one but the master
  // playlist and the player's own; folders never. The file is read once.
  static std::optional<QXiTunesLoadFailure> listPlaylistFilesWithParameters(const QXiTunesListingParameters& params,
                                                                            PlaylistFilesListing& form);
  // The tracks that listContentsWithParameters() lists, and the chosen
  // playlists (all of them without a pattern or ID) with the folders they sit
  // in, as a library file.
  static std::optional<QXiTunesLoadFailure> listLibraryFileWithParameters(const QXiTunesListingParameters& params,
                                                                          LibraryPlistListing& form);

 private:
  // The queries build no array of playlist records: they visit
  // playlistEntries_, a record at a time, since a document can hold a
  // playlist in every few bytes.
  enum class Records { All, TracksOnly };
  // The operations below run inside the public ones, which alone turn
  // memory running out into the source's failure.
  std::optional<QXiTunesLoadFailure> loadFrom(const LibrarySource& source, QXiTunesTrack::Entries entries);
  std::optional<QXiTunesLoadFailure> buildRecords(const plist::ReadResult& read, const LibrarySource& source,
                                                  Records records, QXiTunesTrack::Entries entries);
  // `document`, when given, is set to the document the tracks are read from.
  static std::variant<TrackArray, QXiTunesLoadFailure> matchingTracks(
      const QXiTunesListingParameters& params, const LibrarySource& source,
      std::shared_ptr<QXiTunesPlaylist>* firstPlaylist, std::shared_ptr<const plist::Document>* document = nullptr);
  static std::optional<QXiTunesLoadFailure> visitMatchingPlaylists(const QXiTunesListingParameters& params,
                                                                   const LibrarySource& source,
                                                                   const PlaylistVisitor& each,
                                                                   const WarningVisitor& warn,
                                                                   QXiTunesListingForm* form = nullptr);

  std::shared_ptr<TrackArray> tracks_;
  std::shared_ptr<PlaylistArray> playlists_;
  plist::SharedValue playlistEntries_;  // "Playlists", when it is an array
};
