/*
 * Fills a temporary file in the target's folder; giveName() then closes it and passes its path and
 * the final one to replaceFile(). A non-empty temporary_ marks a file still to be removed.
 */
#include <cerrno>
#include <string>

#include "platform/file_names.h"
#include "platform/pending_file.h"

namespace plist {

PendingFile::~PendingFile() { discard(); }

int PendingFile::open(const FolderHandle& folder) { return openNamed(folder); }

int PendingFile::openNamed(const FolderHandle& folder) {
  folder_ = &folder;
  temporary_ = folder.path_ + ".trelmix-XXXXXX";
  fd_ = makeUniqueFile(temporary_);
  if (fd_ >= 0) return 0;
  temporary_.clear();
  return errno;
}

int PendingFile::write(std::string_view bytes) { return writeAll(fd_, bytes); }

int PendingFile::giveName(std::string_view name) {
  int error = folder_->holdsLink(name) ? ELOOP : 0;
  if (error == 0) {
    error = closeWritten(fd_);
    fd_ = -1;
  }
  if (error == 0) error = replaceFile(temporary_, folder_->path_ + std::string(name));
  // Emptied before discard(), which would otherwise try to remove the path that was just moved.
  if (error == 0) temporary_.clear();
  discard();
  return error;
}

void PendingFile::discard() {
  if (fd_ >= 0) closeWritten(fd_);
  fd_ = -1;
  if (!temporary_.empty()) removeFile(temporary_);
  temporary_.clear();
}

}  // namespace plist
