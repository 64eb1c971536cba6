// A directory of its own for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

// Where the program looks for the user's library, under the home directory.
inline const std::string kLibraryInHome = "Music/iTunes/iTunes Music Library.xml";

class TempDirectory {
 public:
  TempDirectory() {
    // A name no other directory has, as mkdtemp makes one, on every system.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      std::filesystem::path path = std::filesystem::temp_directory_path() /
                                   ("trelmix-test-" + std::to_string(random()) + std::to_string(random()));
      if (std::filesystem::create_directory(path)) path_ = path;
    }
    if (path_.empty()) throw std::runtime_error("no temporary directory could be made");
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` to `relative`, making the directories on the way.
  std::string write(const std::filesystem::path& relative, std::string_view bytes) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

 private:
  std::filesystem::path path_;
};
