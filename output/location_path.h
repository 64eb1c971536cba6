// The file path a track's "Location" names, and the moving of paths from one
// folder to another.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// The path of a file: URL, percent-decoded byte for byte: file://localhost/a
// and file:///a give /a, another host gives //host/a, and /C:/a gives C:/a.
// Any other Location (http:, a podcast's feed) stands as it is.
std::string locationPath(std::string_view location);

// Replaces a leading folder of a path by another.
class PathRewrite {
 public:
  PathRewrite() = default;
  PathRewrite(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)), active_(true) {}

  // Whole folders only: /a/Music matches /a/Music and /a/Music/x, not
  // /a/Musicals; a `from` ending in / matches as it stands.
  void apply(std::string& path) const;

 private:
  std::string from_;
  std::string to_;
  bool active_ = false;
};
