#include "export/playlist_files.h"

#include <cerrno>
#include <cstring>

PlaylistFilesListing::PlaylistFilesListing(StandardOutput& out, std::string_view folder, PathRewrite rewrite)
    : M3uListing(out, std::move(rewrite)) {
  // "/" keeps its root: its files are "/<name>.m3u8".
  std::size_t end = folder.find_last_not_of('/');
  if (end != std::string_view::npos)
    folder_ = std::string(folder.substr(0, end + 1));
  else
    folder_ = std::string(folder.empty() ? 0 : 1, '/');
}

bool PlaylistFilesListing::failed(const FileError& error) {
  failed_ = true;
  out_.note(error.path + ": " + std::strerror(error.error));
  return false;
}

bool PlaylistFilesListing::makeFolder() {
  if (folder_.empty()) return failed(FileError{folder_, ENOENT});
  std::optional<FileError> error = makeFolders(folder_, true);
  return !error || failed(*error);
}

bool PlaylistFilesListing::beginPlaylist(const QXiTunesPlaylist& playlist, const std::vector<std::string_view>& names) {
  std::string path = folder_;
  if (!path.ends_with('/')) path += '/';
  path += names_.fileFor(names);
  file_ = std::make_unique<ReplacingFile>(std::move(path));
  if (file_->failure()) return failed(*file_->failure());
  writeTo(*file_);
  writeStart(&playlist);
  return true;
}

bool PlaylistFilesListing::endPlaylist() {
  std::optional<FileError> error = file_->commit();
  if (error) return failed(*error);
  out_.append(file_->path());
  out_.append(" - ");
  std::size_t count = tracksWritten();
  out_.append(std::to_string(count));
  out_.append(count == 1 ? " track" : " tracks");
  out_.line();
  file_.reset();
  return true;
}
