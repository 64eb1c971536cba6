#include "library/playlist_choice.h"

#include <string>
#include <string_view>

#include "query/shell_pattern.h"

namespace {

// Whether `pattern` matches the path of playlist `index`. Each character,
// class or escape of a pattern matches one byte, so a pattern without '*'
// matches no path longer than itself, and '*' followed by such a pattern
// matches a path when it matches its last bytes: only that end of the path is
// built, since a deep chain of folders makes whole paths long.
bool pathMatches(PlaylistPaths& paths, std::size_t index, const std::string& pattern) {
  const std::size_t star = pattern.find('*');
  if (star == std::string::npos) {
    PlaylistPaths::PathEnd end = paths.pathEnd(index, pattern.size());
    return !end.longer && matchesShellPattern(end.text.c_str(), pattern.c_str());
  }
  const bool leadingStarOnly = star == 0 && pattern.find('*', 1) == std::string::npos;
  const std::string path = leadingStarOnly ? paths.pathEnd(index, pattern.size() - 1).text : paths.pathOf(index);
  return matchesShellPattern(path.c_str(), pattern.c_str());
}

bool playlistMatches(PlaylistPaths& paths, std::size_t index, const std::string& pattern) {
  const plist::Value entry = paths.entries().objectAtIndex(index);
  if (!entry.is(plist::Kind::Dictionary)) return false;
  if (pattern.find('/') != std::string::npos) return pathMatches(paths, index, pattern);
  return matchesShellPattern(std::string(playlistName(entry)).c_str(), pattern.c_str());
}

bool isTrue(plist::Value entry, std::string_view key) {
  plist::Value value = entry.objectForKey(key);
  return value.is(plist::Kind::Boolean) && value.boolValue();
}

}  // namespace

bool playlistChosen(PlaylistPaths& paths, std::size_t index, const QXiTunesListingParameters& params) {
  static const std::string kEvery = "*";
  if (!playlistMatches(paths, index, params.playlist ? *params.playlist : kEvery)) return false;
  return !params.playlistId || params.playlistId->matches(paths.entries().objectAtIndex(index));
}

std::vector<std::size_t> playlistsOfFiles(PlaylistPaths& paths, const QXiTunesListingParameters& params) {
  const bool selecting = params.playlist || params.playlistId;
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < paths.entries().count(); ++i) {
    const plist::Value entry = paths.entries().objectAtIndex(i);
    if (!entry.is(plist::Kind::Dictionary) || isTrue(entry, "Folder")) continue;
    bool ownOfThePlayer = isTrue(entry, "Master") || !entry.objectForKey("Distinguished Kind").isNothing();
    if (selecting ? playlistChosen(paths, i, params) : !ownOfThePlayer) chosen.push_back(i);
  }
  return chosen;
}

std::vector<bool> playlistsWithTheirFolders(PlaylistPaths& paths, const std::vector<std::size_t>* chosen) {
  std::vector<bool> written(paths.entries().count());
  if (chosen == nullptr) {
    for (std::size_t i = 0; i < written.size(); ++i)
      written[i] = paths.entries().objectAtIndex(i).is(plist::Kind::Dictionary);
    return written;
  }
  for (std::size_t i : *chosen) {
    if (written[i]) continue;
    for (std::uint32_t at : paths.chainOf(i)) written[at] = true;
  }
  return written;
}
