// How the system the program runs on writes a path: on Windows a drive's
// path with backslashes (C:\Users\...), folders split at either slash, and
// names that the system keeps for its devices.
#pragma once

#include <string_view>

namespace plist {

#if defined(_WIN32)
inline constexpr bool kWindowsPaths = true;
#else
inline constexpr bool kWindowsPaths = false;
#endif

// The separator of the folders in a path: '/', and on Windows '\' too.
constexpr bool isPathSeparator(char c) { return c == '/' || (kWindowsPaths && c == '\\'); }

constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether `path` begins with a drive and its root: C:/ or, on Windows, C:\.
constexpr bool startsWithDriveRoot(std::string_view path) {
  return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isPathSeparator(path[2]);
}

// Whether Windows keeps `name`, or its part before a first dot, for a
// device: CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, in any case.
bool isDeviceName(std::string_view name);

}  // namespace plist
