/*
 * Makes missing folders and writes a file that appears under its name only once it is complete.
 * Bytes pass from the block through take to the pending file; the first failure stays in error_,
 * stops further writes and keeps commit from giving the name.
 */
#include "export/replacing_file.h"

#include <cerrno>
#include <cstring>

#include "platform/file_names.h"
#include "platform/path_form.h"

std::string FileError::reason() const { return linkInTheWay ? "a symbolic link; left as it is" : std::strerror(error); }

std::optional<FileError> makeFolders(std::string_view path, bool lastIsFolder) {
  std::size_t end = path.size();
  if (!lastIsFolder) {
    while (end > 0 && !plist::isPathSeparator(path[end - 1])) --end;
    // "a/b.m3u" leaves end at 1, the folder "a"; a bare file name has no folder to make.
    if (end-- == 0) return std::nullopt;
  }
  // Each folder ends before a slash; the root, a drive's root and repeated
  // slashes are none.
  const std::size_t first = plist::kWindowsPaths && plist::startsWithDriveRoot(path) ? 3 : 1;
  for (std::size_t at = first; at <= end; ++at) {
    if ((at != end && !plist::isPathSeparator(path[at])) || plist::isPathSeparator(path[at - 1])) continue;
    std::string folder(path.substr(0, at));
    const int error = plist::makeFolder(folder);
    if (error == 0) continue;
    // EEXIST is no failure when a folder stands there, even one made by another process meanwhile.
    if (error != EEXIST) return FileError{folder, error};
    if (!plist::isFolder(folder)) return FileError{folder, ENOTDIR};
  }
  return std::nullopt;
}

ReplacingFile::ReplacingFile(const plist::FolderHandle& folder, std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)) {
  useBlock(block_.data(), block_.size());
  if (int error = file_.open(folder)) fail(error);
}

void ReplacingFile::fail(int error) {
  if (!error_) error_ = FileError{path_, error, false};
}

void ReplacingFile::take(std::string_view bytes) {
  if (error_) return;
  if (int error = file_.write(bytes)) fail(error);
}

std::optional<FileError> ReplacingFile::commit() {
  // Must come before the check: writing the last bytes can itself set error_.
  drain();
  if (!error_) {
    int error = file_.giveName(name_);
    if (error != 0) error_ = FileError{path_, error, error == ELOOP};
  }
  return error_;
}
