// The record of one track of the library file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/plist_value.h"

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
    enum class Field : std::uint8_t { None, TrackID, Name, Artist, Genre, Location, HasVideo, PlayCount, Purchased };
    Field fieldOf(std::uint32_t keyId) const { return keyId < fields_.size() ? fields_[keyId] : Field::None; }
    std::vector<Field> fields_;  // by key id, up to the largest id of the keys read
  };
  // The record initWithDictionary() makes, by value, for an entry of the
  // document `keys` were found in: a caller that reads many entries keeps the
  // records in one block, together with a share of the document, since the
  // record's texts are the document's.
  static std::optional<QXiTunesTrack> recordOf(plist::Value dictionary, const EntryKeys& keys);

  std::int32_t trackID() const { return trackID_; }
  void setTrackID(std::int32_t trackID) { trackID_ = trackID; }
  Text trackName() const { return trackName_.text(); }
  void setTrackName(Text trackName) { trackName_ = trackName; }
  Text trackArtist() const { return trackArtist_.text(); }
  void setTrackArtist(Text trackArtist) { trackArtist_ = trackArtist; }
  Text trackGenre() const { return trackGenre_.text(); }
  void setTrackGenre(Text trackGenre) { trackGenre_ = trackGenre; }
  QXiTunesTrackType trackType() const { return trackType_; }
  void setTrackType(QXiTunesTrackType trackType) { trackType_ = trackType; }
  std::int32_t trackPlayCount() const { return trackPlayCount_; }
  void setTrackPlayCount(std::int32_t trackPlayCount) { trackPlayCount_ = trackPlayCount; }
  bool trackPurchased() const { return trackPurchased_; }
  void setTrackPurchased(bool trackPurchased) { trackPurchased_ = trackPurchased; }
  Text trackPathURL() const { return trackPathURL_.text(); }
  void setTrackPathURL(Text trackPathURL) { trackPathURL_ = trackPathURL; }

 private:
  // A text field in 16 bytes rather than an optional view's 24: a library
  // holds one record per track. A null `bytes_` is no text, so an empty view
  // without bytes is kept as "".
  class StoredText {
   public:
    StoredText() = default;
    StoredText(Text text)
        : bytes_(!text ? nullptr : text->data() != nullptr ? text->data() : ""), size_(text ? text->size() : 0) {}
    Text text() const { return bytes_ != nullptr ? Text(std::string_view(bytes_, size_)) : std::nullopt; }

   private:
    const char* bytes_ = nullptr;
    std::size_t size_ = 0;
  };

  QXiTunesTrack() = default;

  // The scalars first: they pack into 16 bytes.
  std::int32_t trackID_ = 0;
  QXiTunesTrackType trackType_ = kQXiTunesTrackTypeAudio;
  std::int32_t trackPlayCount_ = 0;
  bool trackPurchased_ = false;
  StoredText trackName_;
  StoredText trackArtist_;
  StoredText trackGenre_;
  StoredText trackPathURL_;
};
