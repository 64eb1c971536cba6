// The file path a track's "Location" names, and the moving of paths from one
// folder to another.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// The path of a file: URL, percent-decoded byte for byte: file://localhost/a
// and file:///a give /a, another host gives //host/a, and /C:/a gives C:/a
// (C:\a on Windows). Any other Location (http:, a podcast's feed) stands as
// it is.
std::string locationPath(std::string_view location);
// Whether `location` is a file: URL, whose path names a file.
bool isFileLocation(std::string_view location);

// Replaces a leading folder of a path by another. Trailing slashes of either
// folder are dropped, so "/" is the empty prefix and both spellings of a
// folder move alike. On Windows a backslash is a slash, and the folder
// matches with ASCII case ignored.
class PathRewrite {
 public:
  PathRewrite() = default;
  PathRewrite(std::string from, std::string to);

  // Whole folders only: /a/Music matches /a/Music and /a/Music/x, not
  // /a/Musicals. A path that becomes empty is "/"; an empty path stays.
  // Whether the path was moved: its part after `to()` is then its own.
  bool apply(std::string& path);
  const std::string& to() const { return to_; }

  // Whether paths were given and none of them matched: most likely a prefix
  // spelt otherwise than the library spells it.
  bool matchedNone() const { return active_ && sawPath_ && !matched_; }
  bool active() const { return active_; }
  // The first path given, as it was: where no path matched, the spelling
  // the prefix missed.
  const std::string& firstPath() const { return firstPath_; }

 private:
  std::string from_;
  std::string to_;
  bool active_ = false;
  bool sawPath_ = false;
  bool matched_ = false;
  std::string firstPath_;
};

// The line said after a listing whose paths the prefix matched none of.
std::string unmatchedPrefixNote(const PathRewrite& rewrite);

// Whether a segment of `path` between slashes is "..": after a rewrite, the
// part of a path that was kept climbs out of the new folder so.
bool holdsParentSegment(std::string_view path);
