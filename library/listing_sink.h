// The interface a listing is written through. The library selects the
// entries and hands each to a sink; the forms of output/ and export/ are the
// sinks, and the library never prints.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QXiTunesPlaylist.h"
#include "QXiTunesTrack.h"
#include "plist/plist_json.h"
#include "query/query_key.h"

// A playlist as the playlists listing shows it.
struct QXiTunesPlaylistSummary {
  std::shared_ptr<QXiTunesPlaylist> playlist;
  std::size_t trackCount = 0;  // its items that name a track record
  // The names of its folders and its own, joined with '/'; found when asked
  // for, as a deep folder's path costs its depth and not every form shows it.
  // Valid while the query that hands out the summary runs.
  std::function<std::string()> path;
  // Its values of the keys the listing gives (its rules and limit), as
  // QueriedEntries::listingValues() gives them.
  ListingValues listingValues;
};

// Writes the lines of tracks into a sink of its own, apart from the listing:
// a long listing is written in batches at once, a writer to each batch.
class TrackLineWriter {
 public:
  virtual ~TrackLineWriter() = default;
  virtual void write(plist::TextSink& sink, const QXiTunesTrack& track) = 0;
};

// What -m3udir needs besides the tracks: a file for each playlist. Each of
// makeFolder(), beginPlaylist() and endPlaylist() says what failed and gives
// false: without the folder the listing stops, without a playlist's file
// the others are still written.
class PlaylistFilesSink {
 public:
  // Before the first playlist: the names of each playlist to be written, its
  // folders' outermost first and then its own.
  virtual void reserveFolders(const std::vector<std::string_view>& names) = 0;
  // The folder the files go in, made also when no playlist is written.
  virtual bool makeFolder() = 0;
  // Before the playlist's tracks; `names` as for reserveFolders().
  virtual bool beginPlaylist(const QXiTunesPlaylist& playlist, const std::vector<std::string_view>& names) = 0;
  virtual bool endPlaylist() = 0;

 protected:
  ~PlaylistFilesSink() = default;
};

// What --plist needs besides the tracks: the playlists to keep.
class LibraryFileSink {
 public:
  // After the last track: the playlists chosen, by index in "Playlists"
  // (those selected and the folders they sit in).
  virtual void writeLibrary(const std::vector<bool>& playlists) = 0;

 protected:
  ~LibraryFileSink() = default;
};

// A track's values of the keys a listing gives (the playlists that hold it),
// as QueriedEntries::listingValues() gives them.
using TrackListingValues = std::function<bool(const QXiTunesTrack&, ListingKey, std::vector<std::string_view>&)>;

class ListingSink {
 public:
  virtual ~ListingSink() = default;

  // Before anything else: the document the entries are values of.
  virtual void readDocument(const plist::Document&) {}
  // Before the first track: its values of the keys the listing gives, valid
  // while the listing runs.
  virtual void readTrackValues(TrackListingValues) {}
  // The keys of the entries the sink writes, for the warning about a key no
  // entry has.
  virtual std::vector<KeyName> keysRead() const { return {}; }
  // Before the first entry of a track listing; `firstPlaylist` is the first
  // playlist it is taken from, null for the whole library or when none matched.
  virtual void writeStart(const QXiTunesPlaylist* /*firstPlaylist*/) {}
  virtual void writeTrack(const QXiTunesTrack& track) = 0;
  virtual void writePlaylist(const QXiTunesPlaylistSummary& summary) = 0;
  // After the last entry of a listing that was written whole.
  virtual void writeEnd() {}

  // A writer of the lines of the listed tracks in batches, for a sink whose
  // lines of a track depend on that track alone; null where the sink writes
  // each track itself, in order.
  virtual std::unique_ptr<TrackLineWriter> batchWriter() const { return nullptr; }
  // The same for tracks that lie out of the document's order, as a sorted
  // listing's do, where each line waits on memory: by default
  // batchWriter()'s. A sink whose lines one thread makes faster in order
  // offers a writer here alone.
  virtual std::unique_ptr<TrackLineWriter> scatteredBatchWriter() const { return batchWriter(); }
  // The lines of a batch, written where the listing stands.
  virtual void writeBatch(std::string_view lines) = 0;

  // A warning about the listing, said before its first entry.
  virtual void warn(std::string_view message) = 0;
  // A word about the listing, said after the lines written so far.
  virtual void note(std::string_view message) = 0;
  // False once a write failed: the rest of the listing would be lost.
  virtual bool writesSucceeded() const = 0;

  // The sink of a file for each playlist, or of a library file; null for a
  // listing of tracks or playlists.
  virtual PlaylistFilesSink* playlistFiles() { return nullptr; }
  virtual LibraryFileSink* libraryFile() { return nullptr; }
};
