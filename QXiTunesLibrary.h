// The library: the track and playlist records of one library file, and the
// queries that list the user's tracks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "QXiTunesPlaylist.h"
#include "QXiTunesTrack.h"
#include "library/library_source.h"
#include "library/listing_parameters.h"
#include "library/listing_sink.h"
#include "plist/plist_reader.h"
#include "query/query_key.h"

// One file of a comparison of two library files, read whole: every track
// entry's record in file order, and whether the track filters and the
// playlists of the comparison's parameters choose it.
struct LibraryFileTracks {
  std::string name;  // as diagnostics call the file
  std::shared_ptr<const plist::Document> document;
  std::vector<std::shared_ptr<QXiTunesTrack>> tracks;
  std::vector<bool> chosen;
};

class QXiTunesLibrary {
 public:
  using TrackArray = std::vector<std::shared_ptr<QXiTunesTrack>>;
  // The records themselves, in the block that holds their document.
  using PlaylistArray = std::vector<QXiTunesPlaylist>;
  // Given each warning of a query, before its first entry.
  using WarningVisitor = std::function<void(std::string_view)>;
  // Given the places of the tracks a listing lists in `entries`, whose
  // dictionaries are values of `document`.
  using TrackAnalysis = std::function<void(const plist::Document& document, QueriedEntries& entries,
                                           const std::vector<std::size_t>& places)>;

  // The specified interface, kept whether or not the program calls it:
  // loadEverythingFromFile(), tracks(), setTracks(), playlists(),
  // setPlaylists(), stringMatchesPattern(), resultsWithParameters() and
  // listContentsWithParameters().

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
  static std::variant<TrackArray, QXiTunesLoadFailure> resultsWithParameters(const QXiTunesListingParameters& params);

  // Writes "(%d)\t %s - %s \n" with the ID, the name and the artist of each
  // result to standard output, or gives the load failure and writes nothing.
  // A failed write is left on stdout's error indicator for the caller.
  static std::optional<QXiTunesLoadFailure> listContentsWithParameters(const QXiTunesListingParameters& params);

  // The program's operations.

  // Hands the listing that `params` asks for to `sink`, or gives the load
  // failure: the tracks or the playlists chosen. A sink of a file for each
  // playlist is given each playlist that has one, a sink of a library file the
  // tracks and the chosen playlists with their folders. What the sink still
  // holds is the caller's to finish.
  static std::optional<QXiTunesLoadFailure> listWithParameters(const QXiTunesListingParameters& params,
                                                               ListingSink& sink);

  // Hands the tracks that listWithParameters() would list, before --missing
  // and --duplicates, to `analyse`, or gives the load failure. The warnings
  // of the query and of the group keys go to `warn` first, and what the run
  // could not use to `note` after, when given.
  static std::optional<QXiTunesLoadFailure> analyseTracksWithParameters(const QXiTunesListingParameters& params,
                                                                        const TrackAnalysis& analyse,
                                                                        const WarningVisitor& warn = nullptr,
                                                                        const WarningVisitor& note = nullptr);

  // Hands the library file, read whole, to `inspect`, or gives the load
  // failure: for what the file says of itself rather than its records.
  using DocumentVisitor = std::function<void(const plist::ReadResult& read)>;
  static std::optional<QXiTunesLoadFailure> inspectWithParameters(const QXiTunesListingParameters& params,
                                                                  const DocumentVisitor& inspect);

  // Reads the library file of `params` and the file `since` names ("-" for
  // standard input) at once, and hands both to `compare`; or gives the
  // library's failure, else the other's. Memory running out in `compare` is
  // the library file's failure.
  using FileComparison = std::function<void(LibraryFileTracks& library, LibraryFileTracks& since)>;
  static std::optional<QXiTunesLoadFailure> compareWithParameters(const QXiTunesListingParameters& params,
                                                                  const std::string& since,
                                                                  const FileComparison& compare);

 private:
  // The queries build no array of playlist records: they visit
  // playlistEntries_, a record at a time, since a document can hold a
  // playlist in every few bytes.
  enum class Records { All, TracksOnly };
  // The operations below run inside the public ones, which alone turn
  // memory running out into the source's failure.
  std::optional<QXiTunesLoadFailure> loadFrom(const LibrarySource& source, QXiTunesTrack::Accepted accepted);
  // The source read, or why it could not be: a read that fails, or one whose
  // top level is no dictionary.
  static std::variant<plist::ReadResult, QXiTunesLoadFailure> readFrom(const LibrarySource& source);
  std::optional<QXiTunesLoadFailure> buildRecords(const plist::ReadResult& read, Records records,
                                                  QXiTunesTrack::Accepted accepted);
  // `document`, when given, is set to the document the tracks are read from,
  // `chosenPlaylists` to the indices of the playlists they come from, and
  // `records` to how many records the library made, one an entry, before any
  // filter; `warn` is told why a smart playlist holds its stored tracks.
  static std::variant<TrackArray, QXiTunesLoadFailure> matchingTracks(
      const QXiTunesListingParameters& params, const LibrarySource& source,
      std::shared_ptr<QXiTunesPlaylist>* firstPlaylist, std::shared_ptr<const plist::Document>* document = nullptr,
      std::vector<std::size_t>* chosenPlaylists = nullptr, const WarningVisitor& warn = nullptr,
      std::size_t* records = nullptr);
  static std::optional<QXiTunesLoadFailure> readFileTracks(const QXiTunesListingParameters& params,
                                                           const LibrarySource& source, LibraryFileTracks& file);

  std::shared_ptr<TrackArray> tracks_;
  std::shared_ptr<PlaylistArray> playlists_;
  plist::SharedValue playlistEntries_;  // "Playlists", when it is an array
};
