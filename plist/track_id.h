// The "Track ID" of a track entry or of a playlist's item: the key on which
// a playlist names its tracks.
#pragma once

#include <cstdint>
#include <optional>

#include "plist/plist_value.h"

namespace plist {

// The id of "Track ID" in `document`, 0 when no dictionary has the key.
inline std::uint32_t trackIdKey(const Document& document) { return document.findKey("Track ID"); }

// The Track ID of `dictionary` when it is a signed integer; `key` as
// trackIdKey() gives it. Found by id, not text: a playlist has an item in
// every few bytes.
inline std::optional<std::int64_t> trackIdOf(Value dictionary, std::uint32_t key) {
  const Value id = dictionary.objectForKeyId(key);
  if (!id.is(Kind::Integer) || id.isUnsigned()) return std::nullopt;
  return id.integer();
}

}  // namespace plist
