#include "QXiTunesTrack.h"

std::shared_ptr<QXiTunesTrack> QXiTunesTrack::initWithDictionary(const plist::SharedValue& dictionary) {
  const plist::Value entry = dictionary.value;
  if (!entry.is(plist::Kind::Dictionary)) return nullptr;

  // A value of another kind than text under a text key counts as absent.
  QXiTunesTrack track;
  track.setTrackID(entry.objectForKey("Track ID").intValue());
  track.setTrackName(entry.objectForKey("Name").text());
  track.setTrackArtist(entry.objectForKey("Artist").text());
  track.setTrackGenre(entry.objectForKey("Genre").text());
  track.setTrackPathURL(entry.objectForKey("Location").text());
  track.setTrackType(entry.objectForKey("Has Video").boolValue() ? kQXiTunesTrackTypeVideo : kQXiTunesTrackTypeAudio);
  track.setTrackPlayCount(entry.objectForKey("Play Count").intValue());
  track.setTrackPurchased(entry.objectForKey("Purchased").boolValue());

  if (!track.trackName() || !track.trackPathURL()) return nullptr;
  if (!track.trackArtist()) track.setTrackArtist("Unknown");
  track.loadedDictionary_ = dictionary;
  return std::make_shared<QXiTunesTrack>(std::move(track));
}
