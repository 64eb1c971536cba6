// A file that is written whole or not at all: the bytes go to a temporary
// file in the same folder, renamed over the file's path once all are in, so
// that a failed run never leaves a part of a file where a whole one stood.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "plist/plist_json.h"  // TextSink

// A path that could not be made or written, and errno.
struct FileError {
  std::string path;
  int error = 0;
};

// Makes each folder of `path` that is missing, and the last one too when
// `path` ends in a folder; a file in the way is ENOTDIR on its path.
std::optional<FileError> makeFolders(std::string_view path, bool lastIsFolder);

// Bytes appended go out whenever its block fills.
class ReplacingFile final : public plist::TextSink {
 public:
  // Opens the temporary file of `path`, the folders on its way made.
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& path() const { return path_; }
  // The first failure, once there was one: the folders or the temporary file
  // could not be made, or a write failed.
  const std::optional<FileError>& failure() const { return error_; }
  // Writes what is left, closes the temporary file and renames it to the
  // path, an existing file there replaced; or removes it and says what
  // failed, on the file's path. After a failed write the rest was dropped.
  std::optional<FileError> commit();

 private:
  void take(std::string_view bytes) override;
  void fail(int error);

  std::array<char, std::size_t{1} << 16> block_;
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::optional<FileError> error_;
};
