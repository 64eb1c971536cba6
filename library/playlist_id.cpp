/*
 * Settles whether a playlist entry is the one an ID names. The ID is read as a number once, at
 * construction, so a match compares the persistent ID first and falls back to the integer.
 */
#include "library/playlist_id.h"

#include <limits>

#include "query/query_key.h"

namespace {

// Leading zeros allowed; more than 64 bits' worth names no integer a file holds.
std::optional<std::uint64_t> decimalNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, as unsigned overflow would wrap silently: 18446744073709551615
    // passes, while a last digit of 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

PlaylistId::PlaylistId(std::string_view id) : id_(id), number_(decimalNumber(id)) {}

bool PlaylistId::matches(plist::Value playlist) const {
  std::optional<std::string_view> persistentId = playlist.objectForKey("Playlist Persistent ID").text();
  if (persistentId && equalsIgnoringCase(*persistentId, id_)) return true;
  if (!number_) return false;
  plist::Value playlistId = playlist.objectForKey("Playlist ID");
  if (!playlistId.is(plist::Kind::Integer)) return false;
  // Cast to unsigned, -1 would equal an ID of 18446744073709551615.
  if (!playlistId.isUnsigned() && playlistId.integer() < 0) return false;
  return static_cast<std::uint64_t>(playlistId.integer()) == *number_;
}
