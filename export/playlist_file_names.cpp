#include "export/playlist_file_names.h"

#include "platform/path_form.h"
#include "query/folded_text.h"

namespace {

constexpr std::string_view kExtension = ".m3u8";

// `name` cut to at most `room` bytes, before the character that would be cut
// in two; bytes that are no UTF-8 are cut where they lie.
std::string_view cutToFit(std::string_view name, std::size_t room) {
  if (name.size() <= room) return name;
  auto bits = [&name](std::size_t at) { return static_cast<unsigned char>(name[at]) & 0xC0; };
  std::size_t end = room;
  while (end > 0 && room - end < 3 && bits(end) == 0x80) --end;
  return name.substr(0, bits(end) == 0xC0 ? end : room);
}

}  // namespace

std::string safeFileName(std::string_view name, std::size_t room) {
  name = cutToFit(name, room);
  if (name.empty() || name == "." || name == "..") return "_";
  std::string safe(name);
  constexpr std::string_view kRefused = "/\\:*?\"<>|";
  for (char& c : safe) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || kRefused.find(c) != std::string_view::npos) c = '_';
  }
  if (safe.back() == '.' || safe.back() == ' ') safe.back() = '_';
  // Windows opens its device for CON, NUL.m3u8 and the like, never a file.
  if (plist::kWindowsPaths && plist::isDeviceName(safe)) safe.insert(safe[3] >= '0' && safe[3] <= '9' ? 4 : 3, 1, '_');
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
  const std::string folders = folderPath(names);
  const std::string_view name = names.empty() ? std::string_view() : names.back();
  std::string stem = folders + safeFileName(name, kLongestFileName - kExtension.size());
  std::string path = stem + std::string(kExtension);
  if (taken_.insert(foldedText(path)).second) return path;
  // Counting on from the last copy of the same name keeps many playlists of
  // one name linear.
  std::size_t& copy = lastCopy_.try_emplace(foldedText(stem), 1).first->second;
  do {
    std::string number = " (" + std::to_string(++copy) + ")";
    path = folders + safeFileName(name, kLongestFileName - kExtension.size() - number.size()) + number +
           std::string(kExtension);
  } while (!taken_.insert(foldedText(path)).second);
  return path;
}
