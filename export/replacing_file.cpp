#include "export/replacing_file.h"

#include <cerrno>

#include "platform/file_names.h"

std::optional<FileError> makeFolders(std::string_view path, bool lastIsFolder) {
  std::size_t end = lastIsFolder ? path.size() : path.rfind('/');
  if (end == std::string_view::npos) return std::nullopt;
  // Each folder ends before a slash; the root and repeated slashes are none.
  for (std::size_t at = 1; at <= end; ++at) {
    if ((at != end && path[at] != '/') || path[at - 1] == '/') continue;
    std::string folder(path.substr(0, at));
    const int error = plist::makeFolder(folder);
    if (error == 0) continue;
    if (error != EEXIST) return FileError{folder, error};
    if (!plist::isFolder(folder)) return FileError{folder, ENOTDIR};
  }
  return std::nullopt;
}

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
  useBlock(block_.data(), block_.size());
  if (std::optional<FileError> error = makeFolders(path_, false)) {
    error_ = std::move(error);
    return;
  }
  std::size_t slash = path_.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  temporary_ = path_.substr(0, nameStart) + "." + path_.substr(nameStart) + ".XXXXXX";
  fd_ = plist::makeUniqueFile(temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    fail(errno);
  }
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) plist::closeWritten(fd_);
  if (!temporary_.empty()) plist::removeFile(temporary_);
}

void ReplacingFile::fail(int error) {
  if (!error_) error_ = FileError{path_, error};
}

void ReplacingFile::take(std::string_view bytes) {
  if (error_) return;
  if (const int error = plist::writeAll(fd_, bytes); error != 0) fail(error);
}

std::optional<FileError> ReplacingFile::commit() {
  drain();
  if (fd_ >= 0) {
    const int closed = plist::closeWritten(fd_);
    fd_ = -1;
    if (closed != 0) fail(closed);
  }
  if (!error_) {
    if (const int error = plist::replaceFile(temporary_, path_); error != 0) fail(error);
  }
  if (!error_) temporary_.clear();
  return error_;
}
