// Playlists resolved against the library: the track record each item names,
// and the folders each playlist sits in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QXiTunesPlaylist.h"
#include "QXiTunesTrack.h"

// The first track record, in library order, with each track ID: an item is
// resolved by one lookup rather than a search of the tracks.
class TrackIndex {
 public:
  explicit TrackIndex(const std::vector<std::shared_ptr<QXiTunesTrack>>& tracks);
  // Null when no record has the ID.
  const std::shared_ptr<QXiTunesTrack>* find(std::int32_t trackID) const;
  // The slots looked at so far, in building the index and in finds: the work
  // a test bounds.
  std::size_t probes() const { return probes_; }

 private:
  // Open addressing over twice as many slots as tracks, 8 bytes a slot: a
  // node-based map takes far more of a large library's peak.
  struct Slot {
    std::int32_t trackID;
    std::uint32_t record;  // index + 1; 0 is an empty slot
  };
  std::size_t home(std::int32_t trackID) const;

  const std::vector<std::shared_ptr<QXiTunesTrack>>& tracks_;
  std::vector<Slot> slots_;
  mutable std::size_t probes_ = 0;  // an index serves one query, on one thread
};

// The path of each playlist entry of an array: the names of the folders it
// sits in, outermost first, and its own, joined with '/'. A playlist's folder
// is the first playlist whose "Playlist Persistent ID" is its "Parent
// Persistent ID"; a parent that is missing, or already on the path, ends it,
// and so does the kMaxNames-th name.
class PlaylistPaths {
 public:
  static constexpr std::size_t kMaxNames = 1000;

  explicit PlaylistPaths(plist::Value entries) : entries_(entries) {}
  plist::Value entries() const { return entries_; }
  std::string pathOf(std::size_t index) { return pathEnd(index, SIZE_MAX).text; }

  // The last `maxBytes` bytes of a path, and whether the path is longer: a
  // walk up a deep chain of folders stops there.
  struct PathEnd {
    std::string text;
    bool longer = false;
  };
  PathEnd pathEnd(std::size_t index, std::size_t maxBytes);
  // The playlist at `index` and the folders of its path, innermost first, by
  // index; valid until the next walk.
  const std::vector<std::uint32_t>& chainOf(std::size_t index) {
    walkChain(index, SIZE_MAX);
    return chain_;
  }
  // The names put into paths so far: the work a test bounds.
  std::size_t namesJoined() const { return namesJoined_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // Finds the folders on the first path asked for; a listing by name needs
  // none.
  void findFolders();
  // Fills chain_ from `index` up, stopping once the names take more than
  // `maxBytes` joined.
  void walkChain(std::size_t index, std::size_t maxBytes);

  plist::Value entries_;
  bool foldersFound_ = false;
  std::vector<std::uint32_t> parent_;  // by index, kNone for none; empty when no playlist has a folder
  // The walk that last passed each playlist: a cycle is seen in one step.
  std::vector<std::uint32_t> walk_;
  std::uint32_t walks_ = 0;
  std::vector<std::uint32_t> chain_;  // reused: the playlists of one path, innermost first
  std::size_t namesJoined_ = 0;
};

// The "Name" of a playlist entry, or the empty text when it has no text there.
std::string_view playlistName(plist::Value entry);
