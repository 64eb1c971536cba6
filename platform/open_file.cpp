/*
 * Wraps POSIX descriptor calls, turning what fstat reports into a FileStatus with times as single
 * nanosecond counts.
 */
#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plist {

namespace {

// Widened before multiplying, so the product is not computed in a narrower time type.
std::int64_t nanoseconds(const timespec& time) { return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

}  // namespace

int openForReading(const char* path) { return ::open(path, O_RDONLY | O_CLOEXEC); }

int statusOf(int fd, FileStatus& status) {
  struct stat seen;
  // On failure `status` keeps what it held.
  if (::fstat(fd, &seen) != 0) return errno;
  status.kind = S_ISREG(seen.st_mode) ? FileKind::Regular : S_ISDIR(seen.st_mode) ? FileKind::Folder : FileKind::Other;
  status.size = seen.st_size > 0 ? static_cast<std::uint64_t>(seen.st_size) : 0;
#if defined(__APPLE__)
  status.modified = nanoseconds(seen.st_mtimespec);
  status.changed = nanoseconds(seen.st_ctimespec);
#else
  status.modified = nanoseconds(seen.st_mtim);
  status.changed = nanoseconds(seen.st_ctim);
#endif
  status.links = static_cast<std::uint64_t>(seen.st_nlink);
  return 0;
}

// Moving by 0 only asks for the offset; a pipe cannot seek and gives -1.
std::int64_t readingOffset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

// Fewer bytes than `size` need not mean the end of the file.
std::int64_t readSome(int fd, char* into, std::size_t size) { return ::read(fd, into, size); }

void closeFile(int fd) { ::close(fd); }

}  // namespace plist
