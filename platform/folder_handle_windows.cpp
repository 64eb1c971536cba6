#include <windows.h>

#include <cerrno>
#include <utility>

#include "platform/file_names.h"
#include "platform/folder_handle.h"
#include "platform/wide_text.h"

namespace plist {

// A folder is held by its path: Windows' C library has no calls relative to
// a folder's handle. A link (a reparse point) below the folder named is
// still never entered nor written through.

bool FolderHandle::isOpen() const { return !path_.empty(); }

FolderHandle::~FolderHandle() = default;
FolderHandle::FolderHandle(FolderHandle&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  path_ = std::exchange(other.path_, std::string());
  return *this;
}

int FolderHandle::open(const std::string& path, FolderHandle& folder) {
  if (!isFolder(path))
    return ::GetFileAttributesW(wideText(path).c_str()) == INVALID_FILE_ATTRIBUTES ? ENOENT : ENOTDIR;
  folder.path_ = path.empty() || path.back() == '/' || path.back() == '\\' ? path : path + "/";
  return 0;
}

int FolderHandle::openChild(std::string_view name, FolderHandle& child) const {
  if (holdsLink(name)) return ELOOP;
  const std::string path = path_ + std::string(name);
  const int error = makeFolder(path);
  if (error != 0 && error != EEXIST) return error;
  if (!isFolder(path)) return ENOTDIR;
  child.path_ = path + "/";
  return 0;
}

bool FolderHandle::holdsLink(std::string_view name) const {
  const DWORD attributes = ::GetFileAttributesW(wideText(path_ + std::string(name)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace plist
