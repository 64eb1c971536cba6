#include "output/default_lines.h"

#include <charconv>
#include <string_view>

namespace {

template <typename Integer>
void writeNumber(plist::TextSink& out, Integer number) {
  char digits[24];
  out.append(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
}

}  // namespace

void noteUnmatchedPrefix(StandardOutput& out, const PathRewrite& rewrite) {
  if (rewrite.matchedNone()) out.note(unmatchedPrefixNote(rewrite));
}

void writeTrackLine(plist::TextSink& out, const QXiTunesTrack& track) {
  out.append('(');
  writeNumber(out, track.trackID());
  out.append(")\t ");
  out.append(track.trackName().value_or(""));
  out.append(" - ");
  out.append(track.trackArtist().value_or(""));
  out.append(" \n");
}

// Written on one thread where the tracks come in the document's order: lines
// this short are made faster than batches are handed between threads.
void QXiTunesListingForm::writeTrack(const QXiTunesTrack& track) { writeTrackLine(out_, track); }

namespace {

class TrackLines final : public TrackLineWriter {
 public:
  void write(plist::TextSink& sink, const QXiTunesTrack& track) override { writeTrackLine(sink, track); }
};

}  // namespace

std::unique_ptr<TrackLineWriter> DefaultLinesListing::scatteredBatchWriter() const {
  return std::make_unique<TrackLines>();
}

// "(%d)\t %s - %d tracks \n" with the ID, the path and the track count.
void QXiTunesListingForm::writePlaylist(const QXiTunesPlaylistSummary& summary) {
  out_.append('(');
  writeNumber(out_, summary.playlist->entry().objectForKey("Playlist ID").intValue());
  out_.append(")\t ");
  out_.append(summary.path());
  out_.append(" - ");
  writeNumber(out_, summary.trackCount);
  out_.append(summary.trackCount == 1 ? " track \n" : " tracks \n");
}
