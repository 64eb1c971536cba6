// The libraries this project has at hand, in both file forms: the sample
// library, the binary copies in tests/data and the other projects' exports.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> everyLibraryFile() {
  const std::string data = TESTDATA_DIR;
  std::vector<std::string> files = {std::string(EXAMPLES_DIR) + "/home/Music/iTunes/iTunes Music Library.xml",
                                    data + "/libraries/plistjs-itunes-9.0.3-small.bplist",
                                    data + "/libraries/tracklist-music-1.0.6.bplist"};
  const std::filesystem::path shared = std::filesystem::path(SHARED_TESTDATA_DIR) / "real-libraries";
  if (std::filesystem::is_directory(shared)) {
    for (const auto& entry : std::filesystem::directory_iterator(shared)) {
      if (entry.path().extension() == ".xml") files.push_back(entry.path().string());
    }
  }
  return files;
}
