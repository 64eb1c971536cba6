/*
 * Decodes a playlist's rules the first time its index is asked about and keeps the outcome in
 * `slots_`, so later calls read the stored text or failure. `writtenOf` and `failureOf` both go
 * through `decoded`, which fills a slot once. The library's zone is looked up only when a list
 * compares clock times, so `knowZoneOffset` has an effect only if it runs before that.
 */
#include "library/smart_playlists.h"

#include <utility>

#include "library/smart_rules_text.h"
#include "query/library_zone.h"

namespace {

constexpr std::uint32_t kPlaylistField = 0x28;

// Goes down into groups, so an ID at any depth is found. Negated rules count too, and an ID named
// twice is listed twice.
void namePlaylists(const SmartRuleList& list, std::vector<std::uint64_t>& ids) {
  for (const SmartRule& rule : list.rules) {
    if (rule.isGroup()) namePlaylists(rule.group, ids);
    if (rule.field == kPlaylistField && !rule.isText()) ids.push_back(rule.from.value);
  }
}

}  // namespace

SmartPlaylists::SmartPlaylists(plist::Value playlists, const plist::Document& document, double now,
                               std::function<void(std::string_view)> warn)
    : playlists_(playlists), document_(document), now_(now), warn_(std::move(warn)) {}

bool SmartPlaylists::isSmart(std::size_t index) const { return isSmartPlaylist(playlists_.objectAtIndex(index)); }

std::string_view SmartPlaylists::nameOf(std::size_t index) const {
  return playlists_.objectAtIndex(index).objectForKey("Name").text().value_or("");
}

void SmartPlaylists::knowZoneOffset(std::int64_t offset) {
  if (!zoneOffset_) zoneOffset_ = offset;
}

std::int64_t SmartPlaylists::zoneOffset() {
  if (!zoneOffset_) zoneOffset_ = libraryZoneOffset(document_, now_);
  return *zoneOffset_;
}

SmartPlaylists::Slot& SmartPlaylists::decoded(std::size_t index) {
  Slot& slot = slots_[index];
  if (slot.decoded) return slot;
  // Set before the work, so that an entry that is not smart or fails to decode is not tried again.
  slot.decoded = true;
  plist::Value playlist = playlists_.objectAtIndex(index);
  if (!isSmartPlaylist(playlist)) return slot;
  auto smart = decodeSmartPlaylist(playlist);
  if (auto* error = std::get_if<SmartRulesError>(&smart)) {
    slot.failure = "its rules cannot be read: " + error->message;
    return slot;
  }
  const SmartPlaylist& decodedList = std::get<SmartPlaylist>(smart);
  SmartRulesText rules = smartRulesText(decodedList, writesClockTimes(decodedList.rules) ? zoneOffset() : 0);
  slot.written = Written{decodedList.info, std::move(rules.text), smartLimitText(decodedList.info), rules.unknown, {}};
  namePlaylists(decodedList.rules, slot.written->playlistsNamed);
  return slot;
}

const SmartPlaylists::Written* SmartPlaylists::writtenOf(std::size_t index, bool quiet) {
  Slot& slot = decoded(index);
  // The exchange comes last in the chain, so a quiet call does not use up the one warning.
  if (!slot.failure.empty() && !quiet && !std::exchange(slot.said, true)) {
    warn_("playlist " + std::string(nameOf(index)) + ": " + slot.failure);
  }
  return slot.written ? &*slot.written : nullptr;
}

const std::string& SmartPlaylists::failureOf(std::size_t index) { return decoded(index).failure; }
