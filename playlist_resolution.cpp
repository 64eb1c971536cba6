/*
 * Looks up tracks by ID and builds the tail of a playlist's folder path. The track index is an
 * open-addressed table filled once by its constructor, and find() probes it in the same order. For
 * paths, the first pathEnd() call has findFolders() link entries to their parents; each call then
 * climbs from the playlist to its outermost folder and joins the names in reverse.
 */
#include "playlist_resolution.h"

#include <unordered_map>

TrackIndex::TrackIndex(const std::vector<std::shared_ptr<QXiTunesTrack>>& tracks) : tracks_(tracks) {
  // A power of two, so that a mask wraps the probe, and at least twice the tracks, so that an
  // empty slot ends each search: 100 tracks get 256 slots.
  std::size_t size = 16;
  while (size < 2 * tracks.size()) size *= 2;
  slots_.assign(size, Slot{0, 0});
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::int32_t id = tracks[i]->trackID();
    std::size_t at = home(id);
    while (slots_[at].record != 0 && slots_[at].trackID != id) at = (at + 1) & (slots_.size() - 1);
    // Stores the position plus one, as 0 marks an empty slot; of tracks sharing an ID, the first
    // stays.
    if (slots_[at].record == 0) slots_[at] = Slot{id, static_cast<std::uint32_t>(i + 1)};
  }
}

std::size_t TrackIndex::home(std::int32_t trackID) const {
  // Fibonacci hashing: IDs that rise in steps of two spread over the slots.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(trackID)) *
                                   0x9E3779B97F4A7C15u) >> 32) & (slots_.size() - 1);
}

const std::shared_ptr<QXiTunesTrack>* TrackIndex::find(std::int32_t trackID) const {
  for (std::size_t at = home(trackID); slots_[at].record != 0; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at].trackID == trackID) return &tracks_[slots_[at].record - 1];
  }
  return nullptr;
}

void PlaylistPaths::findFolders() {
  foldersFound_ = true;
  std::unordered_map<std::string_view, std::uint32_t> byPersistentID;
  const std::size_t count = entries_.count();
  for (std::size_t i = 0; i < count; ++i) {
    if (auto id = entries_.objectAtIndex(i).objectForKey("Playlist Persistent ID").text()) {
      byPersistentID.try_emplace(*id, static_cast<std::uint32_t>(i));
    }
  }
  if (byPersistentID.empty()) return;
  for (std::size_t i = 0; i < count; ++i) {
    auto parent = entries_.objectAtIndex(i).objectForKey("Parent Persistent ID").text();
    auto it = parent ? byPersistentID.find(*parent) : byPersistentID.end();
    if (it == byPersistentID.end()) continue;
    // Left empty when no entry has a known parent, which pathEnd() takes as a flat list.
    if (parent_.empty()) {
      parent_.assign(count, kNone);
      walk_.assign(count, 0);
    }
    parent_[i] = it->second;
  }
}

PlaylistPaths::PathEnd PlaylistPaths::pathEnd(std::size_t index, std::size_t maxBytes) {
  if (!foldersFound_) findFolders();
  PathEnd end;
  if (parent_.empty()) {
    std::string_view name = playlistName(entries_.objectAtIndex(index));
    end.longer = name.size() > maxBytes;
    end.text = end.longer ? name.substr(name.size() - maxBytes) : name;
    return end;
  }
  // A new number makes the marks of earlier walks stale without clearing them; a parent loop ends
  // at the first entry already marked.
  ++walks_;
  chain_.clear();
  std::size_t length = 0;
  for (auto at = static_cast<std::uint32_t>(index); at != kNone && walk_[at] != walks_; at = parent_[at]) {
    walk_[at] = walks_;
    length += playlistName(entries_.objectAtIndex(at)).size() + !chain_.empty();
    chain_.push_back(at);
    // Each folder adds at least its '/', so the walk takes at most maxBytes + 1 steps.
    if (length > maxBytes) break;
  }
  for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
    if (it != chain_.rbegin()) end.text += '/';
    end.text += playlistName(entries_.objectAtIndex(*it));
  }
  // With maxBytes 5, "Live" inside "Rock" gives "Rock/Live", cut to "/Live".
  end.longer = end.text.size() > maxBytes;
  if (end.longer) end.text.erase(0, end.text.size() - maxBytes);
  return end;
}

std::string_view playlistName(plist::Value entry) { return entry.objectForKey("Name").text().value_or(""); }
