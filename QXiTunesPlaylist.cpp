#include "QXiTunesPlaylist.h"

#include <limits>

#include "plist/track_id.h"

namespace {

// The "Track ID" of an item, when it is an integer that a record's 32-bit
// ID can equal.
std::optional<std::int32_t> itemTrackID(plist::Value item, std::uint32_t trackIDKey) {
  const std::optional<std::int64_t> id = plist::trackIdOf(item, trackIDKey);
  if (!id || *id < std::numeric_limits<std::int32_t>::min() || *id > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*id);
}

}  // namespace

std::size_t QXiTunesPlaylist::itemCapacityOf(plist::Value entry) {
  if (!entry.is(plist::Kind::Dictionary)) return 0;
  const plist::Value items = entry.objectForKey("Playlist Items");
  return items.is(plist::Kind::Array) ? items.count() : 0;
}

QXiTunesPlaylist QXiTunesPlaylist::recordOf(plist::Value entry, std::uint32_t trackIDKey,
                                            std::vector<std::int32_t>& itemIDs) {
  QXiTunesPlaylist playlist;
  if (!entry.is(plist::Kind::Dictionary)) return playlist;
  playlist.entry_ = entry;
  playlist.setVisible(entry.objectForKey("Visible").boolValue());
  const std::size_t first = itemIDs.size();
  const plist::Value items = entry.objectForKey("Playlist Items");
  if (items.is(plist::Kind::Array)) {
    for (const plist::Value::Entry& item : items) {
      if (auto id = itemTrackID(item.value, trackIDKey)) itemIDs.push_back(*id);
    }
  }
  // Taken after the appends, so growth in this call cannot stale it, though it would stale earlier
  // records' pointers. With 5 IDs held and 3 added, it points at index 5 and the count is 3.
  playlist.itemIDs_ = itemIDs.data() + first;
  playlist.itemCount_ = static_cast<std::uint32_t>(itemIDs.size() - first);
  return playlist;
}

std::shared_ptr<QXiTunesPlaylist> QXiTunesPlaylist::initWithDictionary(const plist::SharedValue& dict) {
  // The record together with its item IDs and the share of the document its
  // values need.
  struct Held {
    std::shared_ptr<const plist::Document> document;
    std::vector<std::int32_t> itemIDs;
    QXiTunesPlaylist playlist;
  };
  auto held = std::make_shared<Held>();
  held->document = dict.document;
  // A value without its document is no entry.
  const plist::Value entry = dict.document ? dict.value : plist::Value();
  held->itemIDs.reserve(itemCapacityOf(entry));
  held->playlist = recordOf(entry, dict.document ? plist::trackIdKey(*dict.document) : 0, held->itemIDs);
  return std::shared_ptr<QXiTunesPlaylist>(held, &held->playlist);
}
