/*
 * Resolves track IDs to records through a hash table, and playlists to the folders above them
 * through parent links. The table is built whole by the constructor and then only searched. Folder
 * links are found on the first walk; walkChain() then climbs them into chain_, which pathEnd()
 * reads backwards to join the names from the outermost folder down. Since chain_ is reused, a new
 * walk replaces the last one.
 */
#include "library/playlist_resolution.h"

#include <cstring>
#include <unordered_map>

#include "platform/seeded_hash.h"

TrackIndex::TrackIndex(const std::vector<std::shared_ptr<QXiTunesTrack>>& tracks) : tracks_(tracks) {
  // A power of two, so that a mask can wrap the slot number: 20 tracks get 64 slots. At least half
  // stay empty, which is what ends a search for an ID that is absent.
  std::size_t size = 16;
  while (size < 2 * tracks.size()) size *= 2;
  slots_.assign(size, Slot{0, 0});
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::int32_t id = tracks[i]->trackID();
    std::size_t at = home(id);
    for (++probes_; slots_[at].record != 0 && slots_[at].trackID != id; ++probes_) at = (at + 1) & (slots_.size() - 1);
    // A slot already taken here holds the same ID from an earlier record, which stays.
    if (slots_[at].record == 0) slots_[at] = Slot{id, static_cast<std::uint32_t>(i + 1)};
  }
}

std::size_t TrackIndex::home(std::int32_t trackID) const {
  // Keyed for each run: a file could otherwise hold IDs that all want the
  // same few slots, and resolving its playlists would take quadratic time.
  char bytes[sizeof trackID];
  std::memcpy(bytes, &trackID, sizeof trackID);
  return static_cast<std::size_t>(plist::seededHash(std::string_view(bytes, sizeof bytes))) & (slots_.size() - 1);
}

const std::shared_ptr<QXiTunesTrack>* TrackIndex::find(std::int32_t trackID) const {
  for (std::size_t at = home(trackID);; at = (at + 1) & (slots_.size() - 1)) {
    ++probes_;
    if (slots_[at].record == 0) return nullptr;
    if (slots_[at].trackID == trackID) return &tracks_[slots_[at].record - 1];
  }
}

void PlaylistPaths::findFolders() {
  foldersFound_ = true;
  std::unordered_map<std::string_view, std::uint32_t, plist::SeededTextHash> byPersistentID;  // the file chooses them
  const std::size_t count = entries_.count();
  for (std::size_t i = 0; i < count; ++i) {
    if (auto id = entries_.objectAtIndex(i).objectForKey("Playlist Persistent ID").text()) {
      // Does nothing when the ID is there already, so the first entry with it is the folder.
      byPersistentID.try_emplace(*id, static_cast<std::uint32_t>(i));
    }
  }
  if (byPersistentID.empty()) return;
  for (std::size_t i = 0; i < count; ++i) {
    auto parent = entries_.objectAtIndex(i).objectForKey("Parent Persistent ID").text();
    auto it = parent ? byPersistentID.find(*parent) : byPersistentID.end();
    if (it == byPersistentID.end()) continue;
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
    // Cut from the front: "Jazz" in 3 bytes gives "azz", with `longer` set.
    end.text = end.longer ? name.substr(name.size() - maxBytes) : name;
    ++namesJoined_;
    return end;
  }
  walkChain(index, maxBytes);
  for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
    if (it != chain_.rbegin()) end.text += '/';
    end.text += playlistName(entries_.objectAtIndex(*it));
  }
  namesJoined_ += chain_.size();
  end.longer = end.text.size() > maxBytes;
  if (end.longer) end.text.erase(0, end.text.size() - maxBytes);
  return end;
}

std::string_view playlistName(plist::Value entry) { return entry.objectForKey("Name").text().value_or(""); }

void PlaylistPaths::walkChain(std::size_t index, std::size_t maxBytes) {
  if (!foldersFound_) findFolders();
  chain_.clear();
  if (parent_.empty()) {
    chain_.push_back(static_cast<std::uint32_t>(index));
    return;
  }
  ++walks_;
  std::size_t length = 0;
  // The nearest kMaxNames names at most: the farthest stands as if it had no
  // parent, so a deep chain costs each playlist a bounded walk.
  for (auto at = static_cast<std::uint32_t>(index); at != kNone && walk_[at] != walks_ && chain_.size() < kMaxNames;
       at = parent_[at]) {
    walk_[at] = walks_;
    // Counts the '/' for every name but the first: "Mix" in "Folder" makes 3 + 7 = 10, the length
    // of "Folder/Mix".
    length += playlistName(entries_.objectAtIndex(at)).size() + !chain_.empty();
    chain_.push_back(at);
    // Each folder adds at least its '/', so the walk takes at most maxBytes + 1 steps.
    if (length > maxBytes) break;
  }
}
