#include "analysis/missing_files.h"

#include <sys/stat.h>

#include <cerrno>

FileCheck checkTrackFile(std::string_view path) {
  if (path.empty() || path.front() != '/') return {};
  // No file has a NUL in its name: stat would check a shorter path instead.
  if (path.find('\0') != std::string_view::npos) return {FileState::Missing};
  struct stat status;
  if (::stat(std::string(path).c_str(), &status) == 0) {
    return {S_ISREG(status.st_mode) ? FileState::Regular : FileState::Missing};
  }
  if (errno == ENOENT || errno == ENOTDIR) return {FileState::Missing};
  return {FileState::Unreadable, errno};
}

void MissingFileTally::count(const FileCheck& check) {
  if (check.state == FileState::Regular || check.state == FileState::Missing) ++checked_;
  if (check.state == FileState::Regular) ++regular_;
}

std::optional<std::string> MissingFileTally::summary() const {
  if (checked_ == 0 || regular_ != 0) return std::nullopt;
  return "none of the " + std::to_string(checked_) +
         " files checked exists: do -pathfrom and -pathto map the library's folders to this computer?";
}
