// The interface a listing is written through, and its default lines.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QXiTunesPlaylist.h"
#include "QXiTunesTrack.h"
#include "output/standard_output.h"
#include "query/query_key.h"

// A playlist as the playlists listing shows it.
struct QXiTunesPlaylistSummary {
  std::shared_ptr<QXiTunesPlaylist> playlist;
  std::size_t trackCount = 0;  // its items that name a track record
  // The names of its folders and its own, joined with '/'; found when asked
  // for, as a deep folder's path costs its depth and not every form shows it.
  // Valid while the query that hands out the summary runs.
  std::function<std::string()> path;
};

// Writes the lines of tracks into a sink of its own, apart from the listing:
// a long listing is written in batches at once, a writer to each batch.
class QXiTunesTrackLines {
 public:
  virtual ~QXiTunesTrackLines() = default;
  virtual void write(plist::TextSink& sink, const QXiTunesTrack& track) = 0;
};

// How a listing writes its entries to standard output: by default
// "(%d)\t %s - %s \n" per track and "(%d)\t %s - %d tracks \n" per
// playlist; the other forms override what they change.
class QXiTunesListingForm {
 public:
  explicit QXiTunesListingForm(StandardOutput& out) : out_(out) {}
  virtual ~QXiTunesListingForm() = default;

  // Before anything else: the document the entries are values of.
  virtual void readDocument(const plist::Document&) {}
  // The keys of the entries the form writes, for the warning about a key no
  // entry has.
  virtual std::vector<KeyName> keysRead() const { return {}; }
  // Before the first entry of a track listing; `firstPlaylist` is the first
  // playlist it is taken from, null for the whole library or when none matched.
  virtual void writeStart(const QXiTunesPlaylist* firstPlaylist);
  virtual void writeTrack(const QXiTunesTrack& track);
  virtual void writePlaylist(const QXiTunesPlaylistSummary& summary);
  // After the last entry of a listing that was written whole.
  virtual void writeEnd();

  // A writer of the lines of the listed tracks apart, for a form whose lines
  // of a track depend on that track alone; null where the form writes each
  // track itself, in order.
  virtual std::unique_ptr<QXiTunesTrackLines> linesApart() const { return nullptr; }
  // Lines written apart, placed where the listing stands.
  void place(std::string_view lines) { out_.append(lines); }

  // A warning about the listing, said before its first entry.
  void warn(std::string_view message) { out_.warn(message); }
  // A word about the listing, said after the lines written so far.
  void note(std::string_view message) { out_.note(message); }

  // False once a write failed: the rest of the listing would be lost.
  bool goesOn() const { return !out_.failed(); }

 protected:
  StandardOutput& out_;
};
