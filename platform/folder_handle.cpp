/*
 * Owns a descriptor of an open folder and steps from it to a child folder by a single name, making
 * the child where it is missing. A handle starts from a path through open, and openChild then
 * works relative to the descriptor. Moving a handle leaves -1 behind, so one handle closes each
 * descriptor.
 */
#include "platform/folder_handle.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plist {

namespace {

// O_PATH opens a folder that may be written and searched but not read.
#ifdef O_PATH
constexpr int kFolderAccess = O_PATH;
#else
constexpr int kFolderAccess = O_RDONLY;
#endif

}  // namespace

bool FolderHandle::isOpen() const { return fd_ >= 0; }

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int FolderHandle::open(const std::string& path, FolderHandle& folder) {
  int fd = ::open(path.c_str(), kFolderAccess | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // The folder held before is closed only now, so a failed open leaves the handle as it was.
  folder = FolderHandle();
  folder.fd_ = fd;
  return 0;
}

int FolderHandle::openChild(std::string_view name, FolderHandle& child) const {
  const std::string text(name);
  const int flags = kFolderAccess | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(fd_, text.c_str(), flags);
  if (fd < 0 && errno == ENOENT) {
    // EEXIST means something took the name since the first try; the second openat decides whether
    // it is a usable folder.
    if (::mkdirat(fd_, text.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    fd = ::openat(fd_, text.c_str(), flags);
  }
  if (fd < 0) {
    // Saved first, since the fstatat in holdsLink may overwrite errno.
    int error = errno;
    // Systems differ in what O_NOFOLLOW says of a link (ELOOP, EMLINK, ENOTDIR).
    return holdsLink(name) ? ELOOP : error;
  }
  child = FolderHandle();
  child.fd_ = fd;
  return 0;
}

bool FolderHandle::holdsLink(std::string_view name) const {
  struct stat status;
  return ::fstatat(fd_, std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace plist
