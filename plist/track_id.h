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
// trackIdKey() gives it. Found by id, not text, in a loop the caller inlines:
// a playlist has an item in every few bytes.
inline std::optional<std::int64_t> trackIdOf(Value dictionary, std::uint32_t key) {
  if (key == 0 || !dictionary.is(Kind::Dictionary)) return std::nullopt;
  for (const Value::Entry& field : dictionary) {
    if (field.value.keyId() != key) continue;
    if (!field.value.is(Kind::Integer) || field.value.isUnsigned()) return std::nullopt;
    return field.value.integer();
  }
  return std::nullopt;
}

}  // namespace plist
