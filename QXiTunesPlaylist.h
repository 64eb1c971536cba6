// The record of one playlist of the library file.
#pragma once

#include <memory>

#include "platform/plist_value.h"

class QXiTunesPlaylist {
 public:
  // The record of a playlist entry; no entry is rejected. An entry that is no
  // dictionary gives the record of an absent entry.
  static std::shared_ptr<QXiTunesPlaylist> initWithDictionary(const plist::SharedValue& dict);

  // "Name" and "Playlist Items" as the entry holds them, whatever their kind;
  // an empty SharedValue when the entry has none.
  const plist::SharedValue& plName() const { return plName_; }
  void setPlName(plist::SharedValue plName) { plName_ = std::move(plName); }
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  const plist::SharedValue& plTrackIDs() const { return plTrackIDs_; }
  void setPlTrackIDs(plist::SharedValue plTrackIDs) { plTrackIDs_ = std::move(plTrackIDs); }

 private:
  QXiTunesPlaylist() = default;

  plist::SharedValue plName_;
  bool visible_ = false;
  plist::SharedValue plTrackIDs_;
};
