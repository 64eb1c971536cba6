#include "QXiTunesTrack.h"

QXiTunesTrack::EntryKeys QXiTunesTrack::entryKeysOf(const plist::Document& document) {
  return EntryKeys{document.findKey("Track ID"),   document.findKey("Name"),      document.findKey("Artist"),
                   document.findKey("Genre"),      document.findKey("Location"),  document.findKey("Has Video"),
                   document.findKey("Play Count"), document.findKey("Purchased")};
}

std::shared_ptr<QXiTunesTrack> QXiTunesTrack::initWithDictionary(const plist::SharedValue& dictionary) {
  // A value without its document is no entry.
  if (!dictionary.value.is(plist::Kind::Dictionary) || !dictionary.document) return nullptr;
  return initWithDictionary(dictionary, entryKeysOf(*dictionary.document));
}

std::shared_ptr<QXiTunesTrack> QXiTunesTrack::initWithDictionary(const plist::SharedValue& dictionary,
                                                                 const EntryKeys& keys) {
  const plist::Value entry = dictionary.value;
  if (!entry.is(plist::Kind::Dictionary)) return nullptr;

  // One pass over the entry rather than a lookup per key: this runs for every
  // track of the library. A value of another kind than text under a text key
  // counts as absent. No entry has a key of id 0, so absent keys never match.
  QXiTunesTrack track;
  for (const plist::Value::Entry& field : entry) {
    const plist::Value value = field.value;
    const std::uint32_t id = value.keyId();
    if (id == keys.trackID) {
      track.setTrackID(value.intValue());
    } else if (id == keys.name) {
      track.setTrackName(value.text());
    } else if (id == keys.artist) {
      track.setTrackArtist(value.text());
    } else if (id == keys.genre) {
      track.setTrackGenre(value.text());
    } else if (id == keys.location) {
      track.setTrackPathURL(value.text());
    } else if (id == keys.hasVideo) {
      track.setTrackType(value.boolValue() ? kQXiTunesTrackTypeVideo : kQXiTunesTrackTypeAudio);
    } else if (id == keys.playCount) {
      track.setTrackPlayCount(value.intValue());
    } else if (id == keys.purchased) {
      track.setTrackPurchased(value.boolValue());
    }
  }

  if (!track.trackName() || !track.trackPathURL()) return nullptr;
  if (!track.trackArtist()) track.setTrackArtist("Unknown");
  track.loadedDictionary_ = dictionary;
  return std::make_shared<QXiTunesTrack>(std::move(track));
}
