#include "export/playlist_file_names.h"

#include "query/folded_text.h"

std::string safeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return "_";
  std::string safe(name);
  constexpr std::string_view kRefused = "/\\:*?\"<>|";
  for (char& c : safe) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || kRefused.find(c) != std::string_view::npos) c = '_';
  }
  if (safe.back() == '.' || safe.back() == ' ') safe.back() = '_';
  return safe;
}

namespace {

// The folders of a playlist's path, joined with '/' and ending in one.
std::string folderPath(const std::vector<std::string_view>& names) {
  std::string path;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    path += safeFileName(names[i]);
    path += '/';
  }
  return path;
}

}  // namespace

void PlaylistFileNames::reserveFolders(const std::vector<std::string_view>& names) {
  std::string path = folderPath(names);
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    taken_.insert(foldedText(std::string_view(path).substr(0, slash)));
  }
}

std::string PlaylistFileNames::fileFor(const std::vector<std::string_view>& names) {
  std::string stem = folderPath(names) + safeFileName(names.empty() ? std::string_view() : names.back());
  std::string path = stem + ".m3u8";
  if (taken_.insert(foldedText(path)).second) return path;
  // Counting on from the last copy of the same name keeps many playlists of
  // one name linear.
  std::size_t& copy = lastCopy_.try_emplace(foldedText(stem), 1).first->second;
  do {
    path = stem + " (" + std::to_string(++copy) + ").m3u8";
  } while (!taken_.insert(foldedText(path)).second);
  return path;
}
