// The record of one playlist of the library file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "plist/plist_value.h"

class QXiTunesPlaylist {
 public:
  // The record of a playlist entry; no entry is rejected. An entry that is no
  // dictionary gives the record of an absent entry. The pointer keeps a share
  // of the entry's document.
  static std::shared_ptr<QXiTunesPlaylist> initWithDictionary(const plist::SharedValue& dict);

  // The most item IDs recordOf() adds for `entry`: a caller reserves that
  // much, so the IDs of earlier records never move.
  static std::size_t itemCapacityOf(plist::Value entry);
  // The record initWithDictionary() makes, by value, with its item IDs
  // appended to `itemIDs`, whose capacity must hold them; `trackIDKey` is the
  // id of "Track ID" in the entry's document. A caller that reads many
  // entries keeps the records and the IDs in one block, together with a share
  // of the document, since the record's values are the document's.
  static QXiTunesPlaylist recordOf(plist::Value entry, std::uint32_t trackIDKey, std::vector<std::int32_t>& itemIDs);

  // The entry itself, nothing when it is no dictionary.
  plist::Value entry() const { return entry_; }
  // "Name" and "Playlist Items" as the entry holds them, whatever their kind;
  // read from the entry rather than stored, since a document can hold a
  // playlist in every few bytes.
  plist::Value plName() const { return entry_.objectForKey("Name"); }
  plist::Value plTrackIDs() const { return entry_.objectForKey("Playlist Items"); }
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  // The "Track ID" of each item that is a dictionary holding a 32-bit
  // integer there, in item order: the items that can name a track record.
  std::span<const std::int32_t> itemTrackIDs() const { return {itemIDs_, itemCount_}; }

 private:
  QXiTunesPlaylist() = default;

  plist::Value entry_;
  const std::int32_t* itemIDs_ = nullptr;
  std::uint32_t itemCount_ = 0;
  bool visible_ = false;
};
