#include "QXiTunesPlaylist.h"

namespace {
// The value under `key`, holding the document only when there is a value.
plist::SharedValue lookUp(const plist::SharedValue& dict, const char* key) {
  plist::Value value = dict.value.objectForKey(key);
  if (!value) return {};
  return {dict.document, value};
}
}  // namespace

std::shared_ptr<QXiTunesPlaylist> QXiTunesPlaylist::initWithDictionary(const plist::SharedValue& dict) {
  QXiTunesPlaylist playlist;
  playlist.setPlName(lookUp(dict, "Name"));
  playlist.setPlTrackIDs(lookUp(dict, "Playlist Items"));
  playlist.setVisible(dict.value.objectForKey("Visible").boolValue());
  return std::make_shared<QXiTunesPlaylist>(std::move(playlist));
}
