// The libraries this project has at hand, in both file forms: the sample
// library, the binary copies in tests/data and the other projects' exports.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

inline std::vector<std::string> everyLibraryFile() {
  std::vector<std::string> files = {std::string(EXAMPLES_DIR) + "/home/Music/iTunes/iTunes Music Library.xml",
                                    dataPath("libraries/plistjs-itunes-9.0.3-small.bplist"),
                                    dataPath("libraries/tracklist-music-1.0.6.bplist")};
  if (std::filesystem::is_directory(sharedPath("real-libraries"))) {
    for (const auto& entry : std::filesystem::directory_iterator(sharedPath("real-libraries"))) {
      if (entry.path().extension() == ".xml") files.push_back(entry.path().string());
    }
  }
  return files;
}
