#include "QXiTunesTrack.h"

std::shared_ptr<QXiTunesTrack> QXiTunesTrack::initWithDictionary(const plist::SharedValue& dictionary) {
  const plist::Value entry = dictionary.value;
  if (!entry.is(plist::Kind::Dictionary)) return nullptr;

  // One pass over the entry rather than a lookup per key: this runs for every
  // track of the library. A value of another kind than text under a text key
  // counts as absent.
  QXiTunesTrack track;
  for (const auto& [key, value] : entry) {
    if (key == "Track ID") {
      track.setTrackID(value.intValue());
    } else if (key == "Name") {
      track.setTrackName(value.text());
    } else if (key == "Artist") {
      track.setTrackArtist(value.text());
    } else if (key == "Genre") {
      track.setTrackGenre(value.text());
    } else if (key == "Location") {
      track.setTrackPathURL(value.text());
    } else if (key == "Has Video") {
      track.setTrackType(value.boolValue() ? kQXiTunesTrackTypeVideo : kQXiTunesTrackTypeAudio);
    } else if (key == "Play Count") {
      track.setTrackPlayCount(value.intValue());
    } else if (key == "Purchased") {
      track.setTrackPurchased(value.boolValue());
    }
  }

  if (!track.trackName() || !track.trackPathURL()) return nullptr;
  if (!track.trackArtist()) track.setTrackArtist("Unknown");
  track.loadedDictionary_ = dictionary;
  return std::make_shared<QXiTunesTrack>(std::move(track));
}
