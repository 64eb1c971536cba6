// The file each playlist of -m3udir is written to, under the folder given:
// names that every common file system takes, and no two that a
// case-insensitive or normalising one would merge.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/seeded_hash.h"

// The longest name, in bytes, that the common file systems take (NAME_MAX).
inline constexpr std::size_t kLongestFileName = 255;

// `name` as a file system takes it: cut to `room` bytes where it is longer,
// before a character and not inside one; an empty name, . or .. becomes _,
// and so do / \ : * ? " < > |, the control characters and a trailing . or
// space; on Windows a device's name (CON, NUL.x, COM1...) is followed by _.
std::string safeFileName(std::string_view name, std::size_t room = kLongestFileName);

class PlaylistFileNames {
 public:
  // Before the first file: the folders that the playlist of `names` (its
  // folders' names outermost first, then its own) sits in, so that no file
  // takes the name of a folder made after it.
  void reserveFolders(const std::vector<std::string_view>& names);
  // The relative path of the playlist's file, <folders>/<name>.m3u8; where an
  // earlier file or a folder has the same path in the folded form of the
  // queries, <name> (2).m3u8, (3)... Each name of the path fits
  // kLongestFileName, <name> cut to leave room for the rest.
  std::string fileFor(const std::vector<std::string_view>& names);

 private:
  // Keyed afresh on every run: the names are the file's to choose.
  std::unordered_set<std::string, plist::SeededTextHash> taken_;  // folded paths of the files and folders
  std::unordered_map<std::string, std::size_t, plist::SeededTextHash> lastCopy_;  // by folded <folders>/<name>
};
