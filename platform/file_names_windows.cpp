/*
 * Does with Windows calls what the program needs of paths and descriptors: looking up, making
 * folders, creating a file under an unused name, writing, closing and replacing. Paths arrive as
 * UTF-8 and are widened for each call. Failures of the C library are reported through errno, while
 * those of the system's own calls are first translated from GetLastError.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_names.h"
#include "platform/random_bytes.h"
#include "platform/wide_text.h"

namespace plist {

namespace {

// The errno value for what a call of Windows' own left in GetLastError.
int errorFromSystem() {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    // a share that no computer of the network serves (wine: of no known kind)
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_DEV_TYPE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

}  // namespace

int kindAtPath(const std::string& path, FileKind& kind) {
  const DWORD attributes = ::GetFileAttributesW(wideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return errorFromSystem();
  kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder
         : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? FileKind::Other
                                                      : FileKind::Regular;
  return 0;
}

int makeFolder(const std::string& path) { return ::_wmkdir(wideText(path).c_str()) == 0 ? 0 : errno; }

int makeUniqueFile(std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // The path must have at least six characters, or this subtraction wraps around.
  const std::size_t at = path.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char drawn[6];
    if (!fillRandomly(drawn, sizeof drawn)) return errno = EIO, -1;
    // The remainder keeps each index within the 36 letters: a byte of 35 gives '9', 36 gives 'a'
    // again.
    for (std::size_t i = 0; i < 6; ++i) path[at + i] = kLetters[drawn[i] % 36];
    // _O_EXCL makes the test for an existing name and the creation one step, and _O_BINARY keeps
    // line feeds from being written as CR LF.
    const int fd = ::_wopen(wideText(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
    // Only a name already taken is worth another draw; other errors go straight back with errno as
    // _wopen set it.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return errno = EEXIST, -1;
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // _write takes an unsigned count but returns an int, so a call gets at most 1 GiB: 3 GiB go
    // out in three calls or more.
    const int written = ::_write(fd, bytes.data(), static_cast<unsigned>(std::min(bytes.size(), std::size_t{1} << 30)));
    if (written < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int closeWritten(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

int replaceFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
  return ::MoveFileExW(wideText(from).c_str(), wideText(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : errorFromSystem();
}

void removeFile(const std::string& path) { ::_wunlink(wideText(path).c_str()); }

}  // namespace plist
