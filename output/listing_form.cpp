/*
 * Writes the default text lines of tracks and playlists. Tracks written one by one and those a
 * DefaultLines writer makes apart both go through writeDefaultLine, so the bytes are the same
 * either way.
 */
#include "output/listing_form.h"

#include <charconv>
#include <string_view>

namespace {

template <typename Integer>
void writeNumber(plist::TextSink& out, Integer number) {
  // A 64-bit integer takes at most 20 characters, sign included, so to_chars can't run out of room
  // and its error code is left unread.
  char digits[24];
  out.append(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, number).ptr - digits));
}

// "(%d)\t %s - %s \n" with the ID, the name and the artist.
void writeDefaultLine(plist::TextSink& out, const QXiTunesTrack& track) {
  out.append('(');
  writeNumber(out, track.trackID());
  out.append(")\t ");
  out.append(track.trackName().value_or(""));
  out.append(" - ");
  out.append(track.trackArtist().value_or(""));
  out.append(" \n");
}

// Keeps no state, so each batch can have a writer of its own.
class DefaultLines final : public QXiTunesTrackLines {
 public:
  void write(plist::TextSink& sink, const QXiTunesTrack& track) override { writeDefaultLine(sink, track); }
};

}  // namespace

void QXiTunesListingForm::writeStart(const QXiTunesPlaylist*) {}

void QXiTunesListingForm::writeEnd() {}

void QXiTunesListingForm::writeTrack(const QXiTunesTrack& track) { writeDefaultLine(out_, track); }

// "(%d)\t %s - %d tracks \n" with the ID, the path and the track count.
void QXiTunesListingForm::writePlaylist(const QXiTunesPlaylistSummary& summary) {
  out_.append('(');
  writeNumber(out_, summary.playlist->entry().objectForKey("Playlist ID").intValue());
  out_.append(")\t ");
  out_.append(summary.path());
  out_.append(" - ");
  writeNumber(out_, summary.trackCount);
  // Only a count of 1 is singular: 0 gives "0 tracks".
  out_.append(summary.trackCount == 1 ? " track \n" : " tracks \n");
}

std::unique_ptr<QXiTunesTrackLines> QXiTunesDefaultListing::linesApart() const {
  return std::make_unique<DefaultLines>();
}
