// Folders and files reached by their UTF-8 paths, for the files the program
// writes. Failures are errno values, 0 for none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/open_file.h"

namespace plist {

// What stands at `path`, links followed; ENOENT or ENOTDIR where nothing.
int kindAtPath(const std::string& path, FileKind& kind);
int makeFolder(const std::string& path);
inline bool isFolder(const std::string& path) {
  FileKind kind;
  return kindAtPath(path, kind) == 0 && kind == FileKind::Folder;
}
// Writes all of `bytes` to `fd`.
int writeAll(int fd, std::string_view bytes);

#ifdef _WIN32
// What PendingFile stands on where it has no folder descriptor to work from.

// A new file, made from `path` with its last six characters, XXXXXX,
// replaced so that no file has its name, and readable as a file made with
// mode 0666 is; its descriptor, or -1 with errno set.
int makeUniqueFile(std::string& path);
// 0, or why closing lost what was written.
int closeWritten(int fd);
// Gives the file `from` the name `to`, replacing a file of that name.
int replaceFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);
#endif

}  // namespace plist
