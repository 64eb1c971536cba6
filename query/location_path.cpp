#include "query/location_path.h"

#include <algorithm>

#include "platform/path_form.h"

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A % not followed by two hex digits stands for itself; + is a plus, not a
// space. The bytes between escapes go out in one append.
void appendPercentDecoded(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t percent = text.find('%', i);
    if (percent == std::string_view::npos) percent = text.size();
    out.append(text.data() + i, percent - i);
    i = percent;
    if (i == text.size()) break;
    int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
    int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high << 4 | low);
      i += 3;
    } else {
      out += '%';
      ++i;
    }
  }
}

}  // namespace

namespace {

constexpr std::string_view kFileScheme = "file://";

}  // namespace

bool isFileLocation(std::string_view location) { return location.starts_with(kFileScheme); }

std::string locationPath(std::string_view location) {
  constexpr std::string_view kLocalHost = "localhost/";
  if (!isFileLocation(location)) return std::string(location);
  std::string_view rest = location.substr(kFileScheme.size());
  if (rest.starts_with(kLocalHost)) rest.remove_prefix(kLocalHost.size() - 1);

  std::string path;
  path.reserve(rest.size() + 2);
  if (!rest.starts_with('/')) path = "//";
  appendPercentDecoded(path, rest);
  // A Windows drive: /C:/Users/... names C:/Users/..., written on Windows as
  // it spells its own, C:\Users\...
  if (path.size() >= 4 && path[0] == '/' && plist::isAsciiLetter(path[1]) && path[2] == ':' && path[3] == '/') {
    path.erase(0, 1);
    if constexpr (plist::kWindowsPaths) std::replace(path.begin(), path.end(), '/', '\\');
  }
  return path;
}

namespace {

std::string withoutTrailingSlashes(std::string folder) {
  while (!folder.empty() && plist::isPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

// Whether `path` begins with `folder`, byte for byte; on Windows, where a
// file system ignores the case of its names and takes either slash, with
// ASCII case ignored and either slash for the other.
bool startsWithFolder(std::string_view path, std::string_view folder) {
  if constexpr (!plist::kWindowsPaths) {
    return path.starts_with(folder);
  } else {
    if (path.size() < folder.size()) return false;
    auto same = [](char a, char b) {
      if (plist::isPathSeparator(a) && plist::isPathSeparator(b)) return true;
      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      return lower(a) == lower(b);
    };
    return std::equal(folder.begin(), folder.end(), path.begin(), same);
  }
}

}  // namespace

PathRewrite::PathRewrite(std::string from, std::string to)
    : from_(withoutTrailingSlashes(std::move(from))), to_(withoutTrailingSlashes(std::move(to))), active_(true) {}

bool PathRewrite::apply(std::string& path) {
  if (!active_ || path.empty()) return false;
  if (!sawPath_) firstPath_ = path;
  sawPath_ = true;
  if (!startsWithFolder(path, from_)) return false;
  if (path.size() != from_.size() && !plist::isPathSeparator(path[from_.size()])) return false;
  matched_ = true;
  path.replace(0, from_.size(), to_);
  if (path.empty()) path.push_back('/');
  return true;
}

bool holdsParentSegment(std::string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end =
        std::find_if(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), plist::isPathSeparator) -
        path.begin();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string unmatchedPrefixNote(const PathRewrite& rewrite) {
  return "-pathfrom matched no track's path; the first is " + rewrite.firstPath();
}
