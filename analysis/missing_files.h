// Whether the files that tracks name are there, as --missing asks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class FileState : std::uint8_t { Unchecked, Regular, Missing, Unreadable };

struct FileCheck {
  FileState state = FileState::Unchecked;
  int error = 0;  // errno, for Unreadable
};

// What `stat` (GetFileAttributesW on Windows), following links, tells of
// `path`: Unchecked for a path that is not absolute; Missing where nothing is there (ENOENT, ENOTDIR) or it is
// no regular file; Unreadable, with the errno, for any other failure.
FileCheck checkTrackFile(std::string_view path);

// The counts behind the hint that a library's paths lead elsewhere.
class MissingFileTally {
 public:
  void count(const FileCheck& check);
  // The hint, when at least one file was checked and none is there.
  std::optional<std::string> summary() const;

 private:
  std::uint64_t checked_ = 0;  // whose stat answered
  std::uint64_t regular_ = 0;
};
