// -m3udir: each chosen playlist as an M3U file of its own under one folder,
// and a line on standard output for each file written.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/playlist_file_names.h"
#include "export/replacing_file.h"
#include "output/template_json_m3u.h"

class PlaylistFilesListing final : public M3uListing, public PlaylistFilesSink {
 public:
  // `folder` as given: its trailing slashes are dropped.
  PlaylistFilesListing(StandardOutput& out, std::string_view folder, PathRewrite rewrite);

  PlaylistFilesSink* playlistFiles() override { return this; }
  void reserveFolders(const std::vector<std::string_view>& names) override { names_.reserveFolders(names); }
  // The files written before a failure are kept.
  bool makeFolder() override;
  // Opens the playlist's file and writes its head.
  bool beginPlaylist(const QXiTunesPlaylist& playlist, const std::vector<std::string_view>& names) override;
  // Puts the file in place and says so: "<file> - <N> tracks".
  bool endPlaylist() override;
  // False once a folder or file could not be made or written.
  bool wroteEveryFile() const { return !failed_; }

 private:
  bool failed(const FileError& error);

  std::string folder_;
  PlaylistFileNames names_;
  std::unique_ptr<ReplacingFile> file_;
  bool failed_ = false;
};
