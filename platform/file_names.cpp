/*
 * Looks up what stands at a path, makes a folder and writes out a whole buffer through POSIX
 * calls, handing back errno on failure.
 */
#include "platform/file_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plist {

int kindAtPath(const std::string& path, FileKind& kind) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return errno;
  kind = S_ISREG(status.st_mode) ? FileKind::Regular : S_ISDIR(status.st_mode) ? FileKind::Folder : FileKind::Other;
  return 0;
}

int makeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno != EINTR) return errno;
      continue;
    }
    // A write may take fewer bytes than offered: after 4096 of 10000, the loop offers the
    // remaining 5904.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace plist
