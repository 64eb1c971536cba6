// A file that is written whole or not at all: the bytes go to a file in the
// same folder that has no name yet, which takes the file's name once all are
// in, so that a failed or interrupted run never leaves a part of a file
// where a whole one stood, nor anything beside it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_handle.h"
#include "platform/pending_file.h"
#include "plist/plist_json.h"  // TextSink

// A path that could not be made or written, and errno; ELOOP from a folder
// handle's step is a symbolic link in the way.
struct FileError {
  std::string path;
  int error = 0;
  bool linkInTheWay = false;

  // As a message says it.
  std::string reason() const;
};

// Makes each folder of `path` that is missing, and the last one too when
// `path` ends in a folder; a file in the way is ENOTDIR on its path.
std::optional<FileError> makeFolders(std::string_view path, bool lastIsFolder);

// Bytes appended go out whenever its block fills.
class ReplacingFile final : public plist::TextSink {
 public:
  // The file `name` in `folder`, which must outlive it; `path` is how the
  // messages name it.
  ReplacingFile(const plist::FolderHandle& folder, std::string name, std::string path);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& path() const { return path_; }
  // The first failure, once there was one: the file could not be made, or a
  // write failed.
  const std::optional<FileError>& failure() const { return error_; }
  // Writes what is left and puts the file in place, an existing file of its
  // name replaced, a symbolic link there left as it is; or drops it and says
  // what failed, on the file's path. After a failed write the rest was
  // dropped.
  std::optional<FileError> commit();

 private:
  void take(std::string_view bytes) override;
  void fail(int error);

  std::array<char, std::size_t{1} << 16> block_;
  std::string name_;
  std::string path_;
  plist::PendingFile file_;
  std::optional<FileError> error_;
};
