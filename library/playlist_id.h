// The one playlist that -playlistid names, by its persistent ID or its ID.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plist/plist_value.h"

class PlaylistId {
 public:
  explicit PlaylistId(std::string_view id);

  // Whether the playlist entry's "Playlist Persistent ID" is the ID with
  // ASCII case ignored, or, for an ID of decimal digits, its "Playlist ID" is
  // that number.
  bool matches(plist::Value playlist) const;

 private:
  std::string id_;
  std::optional<std::uint64_t> number_;  // of an ID of digits within 64 bits
};
