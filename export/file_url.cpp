#include "export/file_url.h"

#include <algorithm>

#include "platform/path_form.h"

namespace {

using plist::isAsciiLetter;

bool isDrivePath(std::string_view path) {
  return path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':' &&
         (path.size() == 2 || plist::isPathSeparator(path[2]));
}

// The bytes a path segment of a URL holds as they are.
bool standsAsItIs(char c) {
  if (isAsciiLetter(c) || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view kMarks = "-._~/!$&'()*+,;=:@";
  return kMarks.find(c) != std::string_view::npos;
}

void appendPercentEncoded(std::string& out, std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : path) {
    if (standsAsItIs(c)) {
      out += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      const char escape[3] = {'%', kHex[byte >> 4], kHex[byte & 15]};
      out.append(escape, sizeof escape);
    }
  }
}

}  // namespace

bool isUrlPath(std::string_view path) { return path.starts_with('/') || isDrivePath(path); }

std::optional<std::string> fileUrl(std::string_view path, std::string_view original) {
  if (!isUrlPath(path)) return std::nullopt;
  std::string url;
  url.reserve(path.size() + 20);
  if (path.starts_with("//")) {
    url = "file:";
  } else {
    url = original.starts_with("file://localhost/") ? "file://localhost" : "file://";
    if (isDrivePath(path)) url += '/';
  }
  if (plist::kWindowsPaths) {
    // The URL's slashes for the backslashes of Windows' own form, which a
    // drive's path is written in, and the part of a path moved from one.
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    appendPercentEncoded(url, slashed);
  } else {
    appendPercentEncoded(url, path);
  }
  // A drive alone is its root: file:///C: would read back as the path /C:.
  if (path.size() == 2 && isDrivePath(path)) url += '/';
  return url;
}
