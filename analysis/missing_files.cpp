#include "analysis/missing_files.h"

#include <cerrno>

#include "platform/file_names.h"
#include "platform/path_form.h"

namespace {

// A path from a root: /...; on Windows a drive's (C:\...) too, and \... or
// /... on the working drive.
bool isCheckable(std::string_view path) {
  return (!path.empty() && plist::isPathSeparator(path.front())) ||
         (plist::kWindowsPaths && plist::startsWithDriveRoot(path));
}

}  // namespace

FileCheck checkTrackFile(std::string_view path) {
  if (!isCheckable(path)) return {};
  // No file has a NUL in its name: a lookup would check a shorter path instead.
  if (path.find('\0') != std::string_view::npos) return {FileState::Missing};
  plist::FileKind kind = plist::FileKind::Other;
  const int error = plist::kindAtPath(std::string(path), kind);
  if (error == 0) return {kind == plist::FileKind::Regular ? FileState::Regular : FileState::Missing};
  if (error == ENOENT || error == ENOTDIR) return {FileState::Missing};
  return {FileState::Unreadable, error};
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
