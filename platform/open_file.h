// A file read through a descriptor: opened by a UTF-8 path, and told apart
// from another version of itself. Failures are errno values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plist {

enum class FileKind { Regular, Folder, Other };

// What a look at an open file saw.
struct FileStatus {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0;
  // In nanoseconds: the last write, and the last change of the contents or
  // of the file's entry.
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::uint64_t links = 0;
};

// A descriptor for reading `path`, or -1 with errno set.
int openForReading(const char* path);
// 0, or why the file could not be looked at.
int statusOf(int fd, FileStatus& status);
// Whether two looks at a file saw the same version of it.
bool sameVersion(const FileStatus& a, const FileStatus& b);
// Where a regular file is read from next; -1 where it cannot be told.
std::int64_t readingOffset(int fd);
// Reads up to `size` bytes into `into`: how many, 0 at the end, or -1 with
// errno set.
std::int64_t readSome(int fd, char* into, std::size_t size);
void closeFile(int fd);

}  // namespace plist
