// The record of one track of the library file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "plist/plist_value.h"

enum eQXiTunesTrackType : std::int32_t { kQXiTunesTrackTypeVideo = 1, kQXiTunesTrackTypeAudio = 2 };
using QXiTunesTrackType = eQXiTunesTrackType;

class QXiTunesTrack {
 public:
  // A text of the record, or nothing. Texts are views into the entry's
  // document (or literals), so they stay valid while that document lives (the
  // pointer initWithDictionary() or the library gives keeps a share of it), and
  // each is followed by a NUL: data() is also a C string.
  using Text = std::optional<std::string_view>;

  // The record of a track entry, or null when the entry has no text under
  // "Name" or "Location" or is no dictionary. The pointer keeps a share of the
  // entry's document.
  static std::shared_ptr<QXiTunesTrack> initWithDictionary(const plist::SharedValue& dictionary);

  // Which field of a record each key of one document fills. Found once per
  // document, it lets every entry be read by key id rather than by key text.
  class EntryKeys {
   public:
    explicit EntryKeys(const plist::Document& document);

   private:
    friend class QXiTunesTrack;
    enum class Field : std::uint8_t {
      None,
      TrackID,
      Name,
      Artist,
      Genre,
      Album,
      Location,
      HasVideo,
      PlayCount,
      Purchased
    };
    Field fieldOf(std::uint32_t keyId) const { return keyId < fields_.size() ? fields_[keyId] : Field::None; }
    std::vector<Field> fields_;  // by key id, up to the largest id of the keys read
  };
  // Which entries become records: those initWithDictionary() accepts, or
  // every dictionary, a missing name then the empty text.
  enum class Accepted : std::uint8_t { Listable, Every };
  // The record initWithDictionary() makes, by value, for an entry of the
  // document `keys` were found in: a caller that reads many entries keeps the
  // records in one block, together with a share of the document, since the
  // record's texts are the document's.
  static std::optional<QXiTunesTrack> recordOf(plist::Value dictionary, const EntryKeys& keys,
                                               Accepted accepted = Accepted::Listable);

  std::int32_t trackID() const { return trackID_; }
  void setTrackID(std::int32_t trackID) {
    trackID_ = trackID;
    itemID_ = ItemID::InEntry;
  }
  // The Track ID by which a playlist's items name the track: its entry's,
  // when that is a signed integer of any width; nothing otherwise.
  std::optional<std::int64_t> itemTrackID() const;
  Text trackName() const { return text(kName); }
  void setTrackName(Text trackName) { setText(kName, trackName); }
  Text trackArtist() const { return text(kArtist); }
  void setTrackArtist(Text trackArtist) { setText(kArtist, trackArtist); }
  Text trackGenre() const { return text(kGenre); }
  void setTrackGenre(Text trackGenre) { setText(kGenre, trackGenre); }
  Text trackAlbum() const { return text(kAlbum); }
  void setTrackAlbum(Text trackAlbum) { setText(kAlbum, trackAlbum); }
  QXiTunesTrackType trackType() const { return trackType_; }
  void setTrackType(QXiTunesTrackType trackType) { trackType_ = trackType; }
  std::int32_t trackPlayCount() const { return trackPlayCount_; }
  void setTrackPlayCount(std::int32_t trackPlayCount) { trackPlayCount_ = trackPlayCount; }
  bool trackPurchased() const { return trackPurchased_; }
  void setTrackPurchased(bool trackPurchased) { trackPurchased_ = trackPurchased; }
  // "Location", read from the entry rather than stored: the record keeps
  // the entry, and both fit its 80 bytes only so. Found by its place in the
  // entry: by its key's text, each track's path would cost a hash.
  Text trackPathURL() const {
    return (locationEntry_ != kNoEntry ? loadedDictionary_.valueOfEntryAt(locationEntry_)
                                       : loadedDictionary_.objectForKey("Location"))
        .text();
  }
  // The entry the record was made from, for the output forms that show every
  // key; valid while the entry's document lives, as the texts are.
  plist::Value loadedDictionary() const { return loadedDictionary_; }
  // Fetches the name, the artist and the entry ahead of their use, and
  // then, once the entry is in, its values: each step reads only what the
  // step before fetched, so none waits on memory.
  void prefetch() const {
    __builtin_prefetch(textBytes_[kName]);
    __builtin_prefetch(textBytes_[kArtist]);
    loadedDictionary_.prefetchNode();
  }
  void prefetchEntries() const { loadedDictionary_.prefetchEntries(); }

 private:
  enum TextField : std::uint8_t { kName, kArtist, kGenre, kAlbum, kTextFields };

  QXiTunesTrack() = default;

  // A null pointer is no text, so an empty view without bytes is kept as "".
  Text text(TextField field) const {
    const char* bytes = textBytes_[field];
    return bytes != nullptr ? Text(std::string_view(bytes, textSizes_[field])) : std::nullopt;
  }
  void setText(TextField field, Text text) {
    textBytes_[field] = !text ? nullptr : text->data() != nullptr ? text->data() : "";
    textSizes_[field] = text ? static_cast<std::uint32_t>(text->size()) : 0;
  }

  // A library holds one record per track, so the texts keep their pointers
  // and their 32-bit lengths (a document holds less than 4 GiB) apart: four
  // texts, the scalars and the entry then fit in 80 bytes.
  const char* textBytes_[kTextFields] = {};
  std::uint32_t textSizes_[kTextFields] = {};
  std::int32_t trackID_ = 0;
  QXiTunesTrackType trackType_ = kQXiTunesTrackTypeAudio;
  std::int32_t trackPlayCount_ = 0;
  bool trackPurchased_ = false;
  // Where itemTrackID() is found: trackID_ holds it when it fits 32 bits, so
  // a listing that matches items need not read the entry again.
  enum class ItemID : std::uint8_t { None, SameAsTrackID, InEntry };
  ItemID itemID_ = ItemID::None;
  // The place of "Location" among the entry's values, where recordOf() met it.
  static constexpr std::uint16_t kNoEntry = 0xFFFF;
  std::uint16_t locationEntry_ = kNoEntry;
  plist::Value loadedDictionary_;
};
