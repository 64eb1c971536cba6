// -m3udir: each chosen playlist as an M3U file of its own under one folder,
// and a line on standard output for each file written. Below the folder
// named, every folder and file is reached from its own folder's handle and
// no symbolic link is followed: nothing is written outside it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "export/playlist_file_names.h"
#include "export/replacing_file.h"
#include "output/template_json_m3u.h"
#include "platform/folder_handle.h"
#include "platform/seeded_hash.h"

class PlaylistFilesListing final : public M3uListing, public PlaylistFilesSink {
 public:
  // `folder` as given: its trailing slashes are dropped.
  PlaylistFilesListing(StandardOutput& out, std::string_view folder, PathRewrite rewrite);

  PlaylistFilesSink* playlistFiles() override { return this; }
  void reserveFolders(const std::vector<std::string_view>& names) override { names_.reserveFolders(names); }
  // Makes the folder and opens it.
  bool makeFolder() override;
  // Opens the playlist's file, the folders on its way made, and writes its
  // head. A folder that cannot be made or entered is said once, and no file
  // in it is written.
  bool beginPlaylist(const QXiTunesPlaylist& playlist, const std::vector<std::string_view>& names) override;
  // Puts the file in place and says so: "<file> - <N> tracks".
  bool endPlaylist() override;
  // False once a folder or file could not be made or written.
  bool wroteEveryFile() const { return !failed_; }

 private:
  bool failed(const FileError& error);
  // `relative` under the folder, as the messages name it.
  std::string shown(std::string_view relative) const;
  // The folder of `folders` (names each ending in a slash; empty for the
  // folder itself), opened; null where it could not be.
  const plist::FolderHandle* folderOf(std::string_view folders);

  std::string folder_;
  plist::FolderHandle root_;
  plist::FolderHandle open_;  // the folder of the last file, kept for the next
  std::string openFolders_;
  std::unordered_set<std::string, plist::SeededTextHash> failedFolders_;
  PlaylistFileNames names_;
  std::unique_ptr<ReplacingFile> file_;
  bool failed_ = false;
};
