/*
 * Turns a track's dictionary in the library file into a record, and gives its ID back in the form
 * playlist items are matched by. An EntryKeys table is built once per document and maps that
 * document's key ids to fields; recordOf() then walks an entry once, switching on the table. The
 * record's texts are the document's, so whoever keeps a record must keep a share of the document
 * too, as initWithDictionary() does for a single one.
 */
#include "QXiTunesTrack.h"

#include <utility>

QXiTunesTrack::EntryKeys::EntryKeys(const plist::Document& document) {
  const std::pair<const char*, Field> kFields[] = {{"Track ID", Field::TrackID},   {"Name", Field::Name},
                                                   {"Artist", Field::Artist},      {"Genre", Field::Genre},
                                                   {"Album", Field::Album},        {"Location", Field::Location},
                                                   {"Has Video", Field::HasVideo}, {"Play Count", Field::PlayCount},
                                                   {"Purchased", Field::Purchased}};
  for (const auto& [key, field] : kFields) {
    std::uint32_t id = document.findKey(key);
    if (id == 0) continue;  // no entry has the key
    // The table is indexed by key id and grows to the largest id seen, with the gaps left at None:
    // ids 3 and 7 alone give eight places, six of them None.
    if (id >= fields_.size()) fields_.resize(id + 1, Field::None);
    fields_[id] = field;
  }
}

std::shared_ptr<QXiTunesTrack> QXiTunesTrack::initWithDictionary(const plist::SharedValue& dictionary) {
  // A value without its document is no entry.
  if (!dictionary.value.is(plist::Kind::Dictionary) || !dictionary.document) return nullptr;
  // This table serves one record only; a caller with many entries builds one and passes it to each
  // recordOf().
  std::optional<QXiTunesTrack> record = recordOf(dictionary.value, EntryKeys(*dictionary.document));
  if (!record) return nullptr;
  // The record and the share of the document that its texts need, in one allocation.
  struct Held {
    Held(std::shared_ptr<const plist::Document> document, QXiTunesTrack&& track)
        : document(std::move(document)), track(std::move(track)) {}
    std::shared_ptr<const plist::Document> document;
    QXiTunesTrack track;
  };
  auto held = std::make_shared<Held>(dictionary.document, std::move(*record));
  // The pointer leads to the track but owns the whole Held, so the document lives as long as the
  // record does.
  return std::shared_ptr<QXiTunesTrack>(held, &held->track);
}

std::optional<QXiTunesTrack> QXiTunesTrack::recordOf(plist::Value entry, const EntryKeys& keys, Accepted accepted) {
  if (!entry.is(plist::Kind::Dictionary)) return std::nullopt;

  // One pass over the entry rather than a lookup per key: this runs for every
  // track of the library. A value of another kind than text under a text key
  // counts as absent.
  using Field = EntryKeys::Field;
  QXiTunesTrack track;
  bool hasLocation = false;
  std::size_t place = 0;
  for (const plist::Value::Entry& field : entry) {
    // Counts every field, unknown keys included, so that it is the position within the entry.
    const std::size_t at = place++;
    const plist::Value value = field.value;
    switch (keys.fieldOf(value.keyId())) {
      case Field::None:
        break;
      case Field::TrackID:
        track.setTrackID(value.intValue());
        // Must follow setTrackID(), since it compares with the 32-bit trackID_. An ID of
        // 5000000000 cannot equal that, so it is marked InEntry and read from the entry when asked
        // for.
        track.itemID_ = !value.is(plist::Kind::Integer) || value.isUnsigned() ? ItemID::None
                        : value.integer() == track.trackID_                   ? ItemID::SameAsTrackID
                                                                              : ItemID::InEntry;
        break;
      case Field::Name:
        track.setTrackName(value.text());
        break;
      case Field::Artist:
        track.setTrackArtist(value.text());
        break;
      case Field::Genre:
        track.setTrackGenre(value.text());
        break;
      case Field::Album:
        track.setTrackAlbum(value.text());
        break;
      case Field::Location:
        hasLocation = value.is(plist::Kind::Text);
        if (at < kNoEntry) track.locationEntry_ = static_cast<std::uint16_t>(at);
        break;
      case Field::HasVideo:
        track.setTrackType(value.boolValue() ? kQXiTunesTrackTypeVideo : kQXiTunesTrackTypeAudio);
        break;
      case Field::PlayCount:
        track.setTrackPlayCount(value.intValue());
        break;
      case Field::Purchased:
        track.setTrackPurchased(value.boolValue());
        break;
    }
  }

  // Tested before the defaults below, which would give a nameless track a name and let it through.
  if (accepted == Accepted::Listable && (!track.trackName() || !hasLocation)) return std::nullopt;
  if (!track.trackName()) track.setTrackName("");
  if (!track.trackArtist()) track.setTrackArtist("Unknown");
  track.loadedDictionary_ = entry;
  return track;
}

std::optional<std::int64_t> QXiTunesTrack::itemTrackID() const {
  switch (itemID_) {
    case ItemID::None:
      return std::nullopt;
    case ItemID::SameAsTrackID:
      return trackID_;
    case ItemID::InEntry:
      break;
  }
  // Beyond 32 bits, or a record whose ID was set: the entry tells.
  const plist::Value id = loadedDictionary_.objectForKey("Track ID");
  if (!id.is(plist::Kind::Integer) || id.isUnsigned()) return std::nullopt;
  return id.integer();
}
