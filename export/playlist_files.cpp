/*
 * Writes the chosen playlists as M3U files below one folder. makeFolder opens root_, from which
 * folderOf steps down handle by handle to the folder of each file. beginPlaylist points the M3U
 * output at a new file; endPlaylist commits it and lists it, so it may only follow a beginPlaylist
 * that returned true. Failures are noted and remembered in failed_.
 */
#include "export/playlist_files.h"

#include <cerrno>

PlaylistFilesListing::PlaylistFilesListing(StandardOutput& out, std::string_view folder, PathRewrite rewrite)
    : M3uListing(out, std::move(rewrite)) {
  // "/" keeps its root: its files are "/<name>.m3u8".
  std::size_t end = folder.find_last_not_of('/');
  // "out//" becomes "out" and "//" becomes "/"; an empty name stays empty, which makeFolder
  // refuses with ENOENT.
  if (end != std::string_view::npos)
    folder_ = std::string(folder.substr(0, end + 1));
  else
    folder_ = std::string(folder.empty() ? 0 : 1, '/');
}

bool PlaylistFilesListing::failed(const FileError& error) {
  failed_ = true;
  out_.note(error.path + ": " + error.reason());
  return false;
}

std::string PlaylistFilesListing::shown(std::string_view relative) const {
  std::string path = folder_;
  if (!path.ends_with('/')) path += '/';
  path += relative;
  return path;
}

bool PlaylistFilesListing::makeFolder() {
  if (folder_.empty()) return failed(FileError{folder_, ENOENT});
  if (std::optional<FileError> error = makeFolders(folder_, true)) return failed(*error);
  int error = plist::FolderHandle::open(folder_, root_);
  return error == 0 || failed(FileError{folder_, error});
}

const plist::FolderHandle* PlaylistFilesListing::folderOf(std::string_view folders) {
  if (folders.empty()) return &root_;
  if (open_.isOpen() && folders == openFolders_) return &open_;
  plist::FolderHandle at;
  const plist::FolderHandle* parent = &root_;
  for (std::size_t start = 0, slash; (slash = folders.find('/', start)) != std::string_view::npos; start = slash + 1) {
    std::string prefix(folders.substr(0, slash));
    // For "a/b/" the prefixes are "a" and "a/b"; one that failed before ends the walk without a
    // second note.
    if (failedFolders_.contains(prefix)) return nullptr;
    plist::FolderHandle child;
    if (int error = parent->openChild(folders.substr(start, slash - start), child)) {
      failed(FileError{shown(prefix), error, error == ELOOP});
      failedFolders_.insert(std::move(prefix));
      return nullptr;
    }
    // The handle moves out of the loop's local, so that parent still points at an open folder in
    // the next step.
    at = std::move(child);
    parent = &at;
  }
  // Replaced only after the whole walk succeeded, so that openFolders_ keeps naming what open_
  // holds. A ReplacingFile in the old folder must be finished by now.
  open_ = std::move(at);
  openFolders_ = std::string(folders);
  return &open_;
}

bool PlaylistFilesListing::beginPlaylist(const QXiTunesPlaylist& playlist, const std::vector<std::string_view>& names) {
  const std::string path = names_.fileFor(names);
  const std::size_t nameStart = path.rfind('/') + 1;  // 0 where there is none
  // "Rock/Live.m3u8" splits at 5 into "Rock/" and "Live.m3u8".
  const plist::FolderHandle* folder = folderOf(std::string_view(path).substr(0, nameStart));
  if (folder == nullptr) return false;
  file_ = std::make_unique<ReplacingFile>(*folder, path.substr(nameStart), shown(path));
  if (file_->failure()) {
    failed(*file_->failure());
    file_.reset();
    return false;
  }
  writeTo(*file_);
  writeStart(&playlist);
  return true;
}

bool PlaylistFilesListing::endPlaylist() {
  std::optional<FileError> error = file_->commit();
  // Copied, since the reset below destroys the file that owns it.
  const std::string path = file_->path();
  file_.reset();
  if (error) return failed(*error);
  out_.append(path);
  out_.append(" - ");
  std::size_t count = tracksWritten();
  out_.append(std::to_string(count));
  out_.append(count == 1 ? " track" : " tracks");
  out_.line();
  return true;
}
