// The listing written to standard output, in its default lines: the sink the
// other forms of standard output build on.
#pragma once

#include <memory>
#include <string_view>

#include "library/listing_sink.h"
#include "output/standard_output.h"
#include "query/location_path.h"

// "(%d)\t %s - %s \n" with the ID, the name and the artist of `track`, as a
// listing writes it by default.
void writeTrackLine(plist::TextSink& out, const QXiTunesTrack& track);

// After a listing: a -pathfrom that none of the paths `rewrite` was given
// began with is said.
void noteUnmatchedPrefix(StandardOutput& out, const PathRewrite& rewrite);

// By default "(%d)\t %s - %s \n" per track and "(%d)\t %s - %d tracks \n"
// per playlist; the other forms override what they change.
class QXiTunesListingForm : public ListingSink {
 public:
  explicit QXiTunesListingForm(StandardOutput& out) : out_(out) {}

  void writeTrack(const QXiTunesTrack& track) override;
  void writePlaylist(const QXiTunesPlaylistSummary& summary) override;
  void writeBatch(std::string_view lines) override { out_.append(lines); }
  void warn(std::string_view message) override { out_.warn(message); }
  void note(std::string_view message) override { out_.note(message); }
  bool writesSucceeded() const override { return !out_.failed(); }

 protected:
  StandardOutput& out_;
};

// The default lines of a listing of tracks: those of a sorted listing are
// made in batches on the cores.
class DefaultLinesListing final : public QXiTunesListingForm {
 public:
  using QXiTunesListingForm::QXiTunesListingForm;
  std::unique_ptr<TrackLineWriter> scatteredBatchWriter() const override;
};
