#include "export/replacing_file.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The mode a file created with 0666 gets: the temporary file is made 0600.
mode_t createdFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<FileError> makeFolders(std::string_view path, bool lastIsFolder) {
  std::size_t end = lastIsFolder ? path.size() : path.rfind('/');
  if (end == std::string_view::npos) return std::nullopt;
  // Each folder ends before a slash; the root and repeated slashes are none.
  for (std::size_t at = 1; at <= end; ++at) {
    if ((at != end && path[at] != '/') || path[at - 1] == '/') continue;
    std::string folder(path.substr(0, at));
    if (::mkdir(folder.c_str(), 0777) == 0) continue;
    int error = errno;
    if (error != EEXIST) return FileError{folder, error};
    if (!isFolder(folder)) return FileError{folder, ENOTDIR};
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
  fd_ = ::mkstemp(temporary_.data());
  if (fd_ < 0) {
    temporary_.clear();
    fail(errno);
    return;
  }
  if (::fchmod(fd_, createdFileMode()) != 0) fail(errno);
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void ReplacingFile::fail(int error) {
  if (!error_) error_ = FileError{path_, error};
}

void ReplacingFile::take(std::string_view bytes) {
  while (!error_ && !bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno != EINTR) fail(errno);
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::optional<FileError> ReplacingFile::commit() {
  drain();
  if (fd_ >= 0) {
    int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) fail(errno);
  }
  if (!error_ && ::rename(temporary_.c_str(), path_.c_str()) != 0) fail(errno);
  if (!error_) temporary_.clear();
  return error_;
}
