// The forms a track listing takes for scripts and other players: a template
// per track (-format), JSON Lines (--json) and an extended M3U playlist (--m3u).
#pragma once

#include <cstdint>
#include <string>

#include "output/default_lines.h"
#include "output/entry_template.h"
#include "plist/plist_json.h"
#include "query/location_path.h"

// Each entry through a template. %{path} is a track's decoded, rewritten
// Location, a playlist's path as the playlists listing shows it.
class TemplateListing : public QXiTunesListingForm {
 public:
  TemplateListing(StandardOutput& out, EntryTemplate entryTemplate, PathRewrite rewrite)
      : QXiTunesListingForm(out), template_(std::move(entryTemplate)), rewrite_(std::move(rewrite)) {}
  std::vector<KeyName> keysRead() const override { return template_.keysShown(); }
  void readTrackValues(TrackListingValues values) override;
  void writeTrack(const QXiTunesTrack& track) override;
  // In batches while no path is moved: the rewrite counts its matches over the
  // whole listing.
  std::unique_ptr<TrackLineWriter> batchWriter() const override;
  void writePlaylist(const QXiTunesPlaylistSummary& summary) override;
  void writeEnd() override;

 private:
  EntryTemplate template_;
  PathRewrite rewrite_;
  std::string path_;                // reused: one decoding per track
  TrackListingValues trackValues_;  // where the template shows a track's playlists
};

// Each whole entry as one line of JSON.
class JsonListing : public QXiTunesListingForm {
 public:
  using QXiTunesListingForm::QXiTunesListingForm;
  void writeTrack(const QXiTunesTrack& track) override;
  std::unique_ptr<TrackLineWriter> batchWriter() const override;
  void writePlaylist(const QXiTunesPlaylistSummary& summary) override;

 private:
  plist::JsonWriter writer_{plist::JsonDialect::Plain};
};

// #EXTM3U, #PLAYLIST with the name of the playlist the tracks come from, then
// #EXTINF and the path of each track. A track whose path holds a line break
// or NUL cannot be written and is left out, with a word on standard error.
// Tracks only.
class M3uListing : public QXiTunesListingForm {
 public:
  M3uListing(StandardOutput& out, PathRewrite rewrite)
      : QXiTunesListingForm(out), body_(&out), rewrite_(std::move(rewrite)) {}
  void readDocument(const plist::Document& document) override;
  void writeStart(const QXiTunesPlaylist* firstPlaylist) override;
  void writeTrack(const QXiTunesTrack& track) override;
  void writeEnd() override;

 protected:
  // Where the playlist's lines go from now on, standard output or a file of
  // its own; what is left out is said on standard error either way.
  void writeTo(plist::TextSink& body) {
    body_ = &body;
    written_ = 0;
  }
  std::size_t tracksWritten() const { return written_; }

 private:
  plist::TextSink* body_;
  std::size_t written_ = 0;
  PathRewrite rewrite_;
  std::string path_;                // reused: one decoding per track
  std::uint32_t totalTimeKey_ = 0;  // found once: hashing the text for each track is dear
};
