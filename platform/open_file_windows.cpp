#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/open_file.h"
#include "platform/wide_text.h"

namespace plist {

namespace {

// FILETIME counts 100 ns.
std::int64_t nanoseconds(std::uint64_t ticks) { return static_cast<std::int64_t>(ticks) * 100; }

std::uint64_t ticksOf(const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

}  // namespace

int openForReading(const char* path) {
  const std::wstring wide = wideText(path);
  const int fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0 && errno == EACCES) {
    // A folder cannot be opened as a file here: said as where it can.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) errno = EISDIR;
  }
  return fd;
}

int statusOf(int fd, FileStatus& status) {
  auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  status = FileStatus{};
  if (::GetFileType(handle) != FILE_TYPE_DISK) return 0;
  // Wine cannot tell this of a file the process was started with as its
  // standard input: such a file is read as a stream.
  BY_HANDLE_FILE_INFORMATION seen;
  if (!::GetFileInformationByHandle(handle, &seen)) return 0;
  status.kind = (seen.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::Regular;
  status.size = (std::uint64_t{seen.nFileSizeHigh} << 32) | seen.nFileSizeLow;
  status.modified = nanoseconds(ticksOf(seen.ftLastWriteTime));
  status.links = seen.nNumberOfLinks;
  FILE_BASIC_INFO basic;
  status.changed = ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                       ? nanoseconds(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart))
                       : status.modified;
  return 0;
}

std::int64_t readingOffset(int fd) { return ::_lseeki64(fd, 0, SEEK_CUR); }

std::int64_t readSome(int fd, char* into, std::size_t size) {
  // _read counts in an int.
  return ::_read(fd, into, static_cast<unsigned>(std::min(size, std::size_t{1} << 30)));
}

void closeFile(int fd) { ::_close(fd); }

}  // namespace plist
