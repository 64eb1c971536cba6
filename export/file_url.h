// The file: URL of a path, the inverse of locationPath(): what a library file
// holds as a track's "Location" once its path was moved elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether `path` is one a file: URL can name: absolute (/..., or a share
// //host/...) or on a Windows drive (C: or C:/...; on Windows C:\... too,
// and the URL writes a path's backslashes as slashes there).
bool isUrlPath(std::string_view path);

// The URL of `path`: a share as file://host/..., a drive path as
// file:///C:/... (a drive alone as its root, file:///C:/), any other as
// file:///...; file://localhost/... where `original`, the location the path
// came from, was written so. Every byte but the letters, digits and
// -._~/!$&'()*+,;=:@ is percent-encoded in upper-case hex. Nothing for a
// path that isUrlPath() refuses.
std::optional<std::string> fileUrl(std::string_view path, std::string_view original);
