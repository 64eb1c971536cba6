// A folder held open, from which folders and files are reached one name at a
// time: no path is resolved again, so a symbolic link put in the way is
// never followed, and a chain of folders deeper than PATH_MAX is no harder
// than a shallow one. Failures are errno values, 0 for none.
#pragma once

#include <string>
#include <string_view>

namespace plist {

class FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;

  // The folder at `path`, symbolic links on the way followed: it is the one
  // the user named.
  static int open(const std::string& path, FolderHandle& folder);
  // The folder `name` (one name, no slash) in this one, made where missing.
  // ELOOP where `name` is a symbolic link, ENOTDIR where it is no folder.
  int openChild(std::string_view name, FolderHandle& child) const;
  // Whether `name` in this folder is a symbolic link.
  bool holdsLink(std::string_view name) const;

  bool isOpen() const;

 private:
  friend class PendingFile;
#ifdef _WIN32
  std::string path_;  // Windows' own calls take paths; empty while none is open
#else
  int fd_ = -1;
#endif
};

}  // namespace plist
