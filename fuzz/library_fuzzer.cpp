// Any bytes as the user's library file, through the whole load path: the
// reader, the track and playlist records, the loader, and the query with a few
// fixed filters listing to /dev/null.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QXiTunesLibrary.h"

namespace {

// The library file in a home of its own, made on first use and removed at exit.
const std::string& libraryFile() {
  static std::string home;
  static const std::string path = [] {
    char dir[] = "/tmp/trelmix-fuzz-XXXXXX";
    if (::mkdtemp(dir) == nullptr || ::setenv("HOME", dir, 1) != 0) std::abort();
    home = dir;
    std::filesystem::create_directories(home + "/Music/iTunes");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(home, ignored);
    });
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return home + "/Music/iTunes/iTunes Music Library.xml";
  }();
  return path;
}

const QXiTunesListingParameters kQueries[] = {
    {},
    {"*a*", "*", "*", -1, -1},
    {"[!b-y]*", "*rock*", "*[!e]", 1, -1},
    {"*", "*", "?*", 0, 1},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = libraryFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  QXiTunesLibrary library;
  if (!library.loadEverythingFromFile(path)) {
    for (const auto& playlist : *library.playlists()) {
      playlist->plName().value.text();
      for (const auto& item : playlist->plTrackIDs().value) item.value.objectForKey("Track ID").intValue();
    }
  }
  for (const QXiTunesListingParameters& params : kQueries) QXiTunesLibrary::listContentsWithParameters(params);
  return 0;
}
