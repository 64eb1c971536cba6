// -m3udir writes inside its folder only, whatever links stand in it, names
// that no file system refuses for length at any depth, and never a part of
// a file, also when the run is killed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "expected_runs.h"
#include "file_bytes.h"
#include "temp_directory.h"

namespace {

struct PlaylistEntry {
  std::string name;
  std::string parent;  // the persistent ID of its folder, or none
  bool folder = false;
  std::size_t items = 1;
};

PlaylistEntry playlist(std::string name, std::string parent = "", std::size_t items = 1) {
  return {std::move(name), std::move(parent), false, items};
}
PlaylistEntry folder(std::string name, std::string parent = "") {
  return {std::move(name), std::move(parent), true, 0};
}

// The persistent ID of the n-th playlist.
std::string idOf(std::size_t n) {
  std::string id = "P";
  id += std::to_string(n);
  return id;
}

// One track, at `location`, and the playlists in their order; the n-th has
// the persistent ID "P<n>".
std::string libraryWith(const std::vector<PlaylistEntry>& playlists, const std::string& location = "a.mp3") {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict>
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>T</string>
<key>Artist</key><string>Ann</string><key>Total Time</key><integer>61000</integer>
<key>Location</key><string>file:///Users/ana/Music/)" +
                    location + R"(</string></dict></dict><key>Playlists</key><array>)";
  for (std::size_t i = 0; i < playlists.size(); ++i) {
    const PlaylistEntry& entry = playlists[i];
    xml += "<dict><key>Name</key><string>" + entry.name + "</string><key>Playlist ID</key><integer>" +
           std::to_string(100 + i) + "</integer><key>Playlist Persistent ID</key><string>" + idOf(i) + "</string>";
    if (!entry.parent.empty()) xml += "<key>Parent Persistent ID</key><string>" + entry.parent + "</string>";
    if (entry.folder) {
      xml += "<key>Folder</key><true/>";
    } else {
      xml += "<key>Playlist Items</key><array>";
      for (std::size_t n = 0; n < entry.items; ++n) xml += "<dict><key>Track ID</key><integer>1</integer></dict>";
      xml += "</array>";
    }
    xml += "</dict>\n";
  }
  return xml + "</array></dict></plist>\n";
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(M3uFolder, WritesNothingThroughALinkInIt) {
  TempDirectory home;
  home.write(kLibraryInHome, libraryWith({playlist("Mix"), folder("Trips"), playlist("Road Trip", idOf(1)),
                                          playlist("Rainy Days", idOf(1)), playlist("Last"), playlist("Other")}));
  home.write("outside/Road Trip.m3u8", "old");
  const std::filesystem::path out = home.path() / "out";
  std::filesystem::create_directories(out);
  std::filesystem::create_symlink("../outside", out / "Trips");
  std::filesystem::create_symlink("../outside/Last.m3u8", out / "Last.m3u8");
  ProgramRun run = runWithLibrary(home, {"--list", "-m3udir", out.string()});
  const std::string at = out.string() + "/";
  EXPECT_EQ(run.out, at + "Mix.m3u8 - 1 track\n" + at + "Other.m3u8 - 1 track\n");
  // The folder said once for both of its playlists.
  EXPECT_EQ(run.err, "trelmix: " + at + "Trips: a symbolic link; left as it is\ntrelmix: " + at +
                         "Last.m3u8: a symbolic link; left as it is\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(namesIn(home.path() / "outside"), std::vector<std::string>{"Road Trip.m3u8"});
  EXPECT_EQ(fileBytes((home.path() / "outside/Road Trip.m3u8").string()), "old");
  EXPECT_TRUE(std::filesystem::is_symlink(out / "Trips"));
  EXPECT_TRUE(std::filesystem::is_symlink(out / "Last.m3u8"));
  EXPECT_EQ(namesIn(out), (std::vector<std::string>{"Last.m3u8", "Mix.m3u8", "Other.m3u8", "Trips"}));
}

TEST(M3uFolder, CutsNamesThatDoNotFit) {
  const std::string e = "\xC3\xA9";
  TempDirectory home;
  home.write(kLibraryInHome, libraryWith({playlist(std::string(243, 'a')), playlist(std::string(255, 'b')),
                                          playlist(std::string(249, 'c') + e + std::string(50, 'c')),
                                          playlist(std::string(300, 'd')), playlist(std::string(250, 'd') + "x"),
                                          folder(std::string(300, 'f')), playlist("Inside", idOf(5))}));
  const std::filesystem::path out = home.path() / "out";
  ProgramRun run = runWithLibrary(home, {"--list", "-m3udir", out.string()});
  const std::vector<std::string> files = {std::string(243, 'a') + ".m3u8",     std::string(250, 'b') + ".m3u8",
                                          std::string(249, 'c') + ".m3u8",     std::string(250, 'd') + ".m3u8",
                                          std::string(246, 'd') + " (2).m3u8", std::string(255, 'f') + "/Inside.m3u8"};
  std::string expected;
  for (const std::string& file : files) expected += (out / file).string() + " - 1 track\n";
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  for (const std::string& file : files) EXPECT_TRUE(std::filesystem::is_regular_file(out / file)) << file;
}

// Removes `name` in `folder` and all it holds, one name at a time: the path
// of what lies deepest is too long for a call.
void removeTree(int folder, const char* name) {
  int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) {
    ::unlinkat(folder, name, 0);
    return;
  }
  DIR* listing = ::fdopendir(fd);
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(listing)) {
    std::string entryName = entry->d_name;
    if (entryName != "." && entryName != "..") names.push_back(entryName);
  }
  for (const std::string& entryName : names) removeTree(::dirfd(listing), entryName.c_str());
  ::closedir(listing);
  ::unlinkat(folder, name, AT_REMOVEDIR);
}

TEST(M3uFolder, WritesFoldersPastPathMax) {
  std::vector<PlaylistEntry> playlists;
  std::string relative;
  for (std::size_t depth = 0; relative.size() <= PATH_MAX; ++depth) {
    std::string name(200, static_cast<char>('a' + depth % 26));
    playlists.push_back(folder(name, depth == 0 ? "" : idOf(depth - 1)));
    relative += name + "/";
  }
  playlists.push_back(playlist("Deep", idOf(playlists.size() - 1)));
  TempDirectory home;
  home.write(kLibraryInHome, libraryWith(playlists));
  const std::filesystem::path out = home.path() / "out";
  ProgramRun run = runWithLibrary(home, {"--list", "-m3udir", out.string()});
  EXPECT_EQ(run.out, out.string() + "/" + relative + "Deep.m3u8 - 1 track\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // The file, reached a folder at a time.
  int folder = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  for (std::size_t i = 0; i + 1 < playlists.size(); ++i) {
    int inner = ::openat(folder, playlists[i].name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    ASSERT_GE(folder = inner, 0) << i;
  }
  struct stat status;
  EXPECT_EQ(::fstatat(folder, "Deep.m3u8", &status, 0), 0);
  EXPECT_GT(status.st_size, 0);
  ::close(folder);
  int top = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);
  removeTree(top, playlists[0].name.c_str());
  ::close(top);
}

// The size of the file being written into `folder` by `pid`: an open
// descriptor of the process that points there, and has bytes.
std::optional<off_t> fileBeingWritten(pid_t pid, const std::filesystem::path& folder) {
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    struct stat status;
    if (!error && target.starts_with(folder.string() + "/") && ::stat(entry.path().c_str(), &status) == 0 &&
        S_ISREG(status.st_mode) && status.st_size > 0) {
      return status.st_size;
    }
  }
  return std::nullopt;
}

bool unnamedFilesIn(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
#else
  return false;
#endif
}

// Runs an export into `out`, stops it while the long playlist is begun and
// not ended, and ends it by `signal`: whether it was caught so, and its
// status.
bool interruptedInLongPlaylist(const std::filesystem::path& library, const std::filesystem::path& out, off_t longSize,
                               int signal, int& status) {
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execl(TRELMIX_PATH, "trelmix", "--list", "-library", library.c_str(), "-m3udir", out.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool caught = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < until && ::waitpid(child, &status, WNOHANG) == 0;) {
    std::optional<off_t> size = fileBeingWritten(child, out);
    if (!size || *size >= longSize) continue;
    ::kill(child, SIGSTOP);
    if (::waitpid(child, &status, WUNTRACED) != child) break;
    size = fileBeingWritten(child, out);
    caught = size && *size < longSize;
    ::kill(child, caught ? signal : SIGKILL);
    ::kill(child, SIGCONT);
    ::waitpid(child, &status, 0);
    return caught;
  }
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  return false;
}

// A run killed while it writes a long playlist leaves the files it had
// written whole, and nothing else: no part of the one it was writing, and
// no file of another name.
TEST(M3uFolder, LeavesOnlyWholeFilesWhenKilled) {
  if (!std::filesystem::is_directory("/proc/self/fd")) GTEST_SKIP() << "no /proc to watch the run in";
  TempDirectory home;
  home.write(kLibraryInHome, libraryWith({playlist("Small"), playlist("Long", "", 20000), playlist("After")},
                                         std::string(1000, 'x') + ".mp3"));
  const std::filesystem::path whole = home.path() / "whole";
  ASSERT_EQ(runWithLibrary(home, {"--list", "-m3udir", whole.string()}).status, 0);
  const off_t longSize = std::filesystem::file_size(whole / "Long.m3u8");
  for (int signal : {SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    // Only a file with no name can leave nothing when no handler runs.
    if (signal == SIGKILL && !unnamedFilesIn(home.path())) continue;
    // A busy machine may let a run write the long playlist whole between
    // two looks: a run that was not caught is run again.
    std::filesystem::path out;
    bool caught = false;
    int status = 0;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      out = home.path() / ("out-" + std::to_string(signal) + "-" + std::to_string(attempt));
      caught = interruptedInLongPlaylist(home.path() / kLibraryInHome, out, longSize, signal, status);
    }
    ASSERT_TRUE(caught) << "the run was not caught in the middle of the long playlist";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    for (const std::string& name : namesIn(out)) {
      EXPECT_NE(name, "Long.m3u8");
      ASSERT_TRUE(std::filesystem::exists(whole / name)) << name << " is no playlist";
      EXPECT_EQ(fileBytes((out / name).string()), fileBytes((whole / name).string())) << name;
    }
  }
}

}  // namespace
