#include "playlist_resolution.h"

#include <algorithm>

TrackIndex::TrackIndex(const std::vector<std::shared_ptr<QXiTunesTrack>>& tracks) : tracks_(tracks) {
  first_.reserve(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) first_.try_emplace(tracks[i]->trackID(), static_cast<std::uint32_t>(i));
}

const std::shared_ptr<QXiTunesTrack>* TrackIndex::find(std::int32_t trackID) const {
  auto it = first_.find(trackID);
  return it == first_.end() ? nullptr : &tracks_[it->second];
}

PlaylistPaths::PlaylistPaths(const std::vector<std::shared_ptr<QXiTunesPlaylist>>& playlists)
    : playlists_(playlists), parent_(playlists.size(), kNone), walk_(playlists.size(), 0) {
  std::unordered_map<std::string_view, std::uint32_t> byPersistentID;
  for (std::size_t i = 0; i < playlists.size(); ++i) {
    if (auto id = playlists[i]->entry().objectForKey("Playlist Persistent ID").text()) {
      byPersistentID.try_emplace(*id, static_cast<std::uint32_t>(i));
    }
  }
  if (byPersistentID.empty()) return;
  for (std::size_t i = 0; i < playlists.size(); ++i) {
    if (auto parent = playlists[i]->entry().objectForKey("Parent Persistent ID").text()) {
      auto it = byPersistentID.find(*parent);
      if (it != byPersistentID.end()) parent_[i] = it->second;
    }
  }
}

std::string PlaylistPaths::pathOf(std::size_t index) {
  ++walks_;
  std::vector<std::uint32_t> chain;
  for (auto at = static_cast<std::uint32_t>(index); at != kNone && walk_[at] != walks_; at = parent_[at]) {
    walk_[at] = walks_;
    chain.push_back(at);
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) path += '/';
    path += playlistName(*playlists_[*it]);
  }
  return path;
}

std::string_view playlistName(const QXiTunesPlaylist& playlist) { return playlist.plName().text().value_or(""); }
