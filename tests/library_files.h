// The libraries this project has at hand: the real exports (those checked in
// under tests/data and the other projects' in the shared collection), then
// the same in every file form, with the sample library and the binary copies
// in tests/data.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The library files the player itself wrote, each once: a shared file of
// the same name as a checked-in one is that file.
inline std::vector<std::string> realExportFiles() {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& folder : {std::filesystem::path(TESTDATA_DIR) / "real-libraries",
                                              std::filesystem::path(SHARED_TESTDATA_DIR) / "real-libraries"}) {
    if (!std::filesystem::is_directory(folder)) continue;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::filesystem::path& path = entry.path();
      if (path.extension() != ".xml") continue;
      if (std::none_of(files.begin(), files.end(),
                       [&](const auto& file) { return file.filename() == path.filename(); }))
        found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return {files.begin(), files.end()};
}

inline std::vector<std::string> everyLibraryFile() {
  const std::string data = TESTDATA_DIR;
  std::vector<std::string> files = {std::string(EXAMPLES_DIR) + "/home/Music/iTunes/iTunes Music Library.xml",
                                    data + "/libraries/plistjs-itunes-9.0.3-small.bplist",
                                    data + "/libraries/tracklist-music-1.0.6.bplist"};
  for (std::string& file : realExportFiles()) files.push_back(std::move(file));
  return files;
}
