// The files of -m3udir: names every common file system takes, no two that a
// case-insensitive or normalising one would merge, and files that are written
// whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "export/playlist_file_names.h"
#include "export/replacing_file.h"
#include "temp_directory.h"
#include "test_files.h"

namespace {

TEST(PlaylistFileNames, MakesEachNameOneThatFileSystemsTake) {
  const struct {
    std::string_view name;
    std::string_view safe;
  } cases[] = {
      {"Road Trip", "Road Trip"},
      {"", "_"},
      {".", "_"},
      {"..", "_"},
      {"...", ".._"},
      {".hidden", ".hidden"},
      {"AC/DC", "AC_DC"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {std::string_view("nul\0tab\tdel\x7F", 12), "nul_tab_del_"},
      {"\x1F\x01", "__"},
      {"ends in a dot.", "ends in a dot_"},
      {"ends in a space ", "ends in a space_"},
      {"Sigur Rós — 🎵", "Sigur Rós — 🎵"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileName(c.name), c.safe) << c.name;
}

TEST(PlaylistFileNames, NumbersTheLaterOfTwoPathsThatFoldAlike) {
  const struct {
    std::vector<std::string_view> names;
    std::string_view file;
  } cases[] = {
      {{"Mix"}, "Mix.m3u8"},
      {{"MIX"}, "MIX (2).m3u8"},
      {{"mix"}, "mix (3).m3u8"},
      {{"Mix (2)"}, "Mix (2) (2).m3u8"},
      {{"Caf\xC3\xA9"}, "Caf\xC3\xA9.m3u8"},
      {{"Cafe\xCC\x81"}, "Cafe\xCC\x81 (2).m3u8"},  // the same name decomposed
      {{"STRASSE"}, "STRASSE.m3u8"},
      {{"Stra\xC3\x9F"
        "e"},
       "Stra\xC3\x9F"
       "e (2).m3u8"},
      {{"Rock", "Mix"}, "Rock/Mix.m3u8"},
      {{"ROCK", "mix"}, "ROCK/mix (2).m3u8"},
      {{"Rock", "Rock"}, "Rock/Rock.m3u8"},
      {{"a/b"}, "a_b.m3u8"},
      {{"a", "b"}, "a/b.m3u8"},
      {{"..", "..", "x"}, "_/_/x.m3u8"},
      {{"Folder.m3u8", "Inside"}, "Folder.m3u8/Inside.m3u8"},
      {{"folder"}, "folder (2).m3u8"},  // the folder above
      {{"Folder"}, "Folder (3).m3u8"},
  };
  PlaylistFileNames names;
  for (const auto& c : cases) names.reserveFolders(c.names);
  for (const auto& c : cases) EXPECT_EQ(names.fileFor(c.names), c.file);
}

TEST(PlaylistFileNames, KeepsAFileOffTheNameOfAFolder) {
  // The folder X.m3u8 holds a playlist; the top-level playlist X, named
  // first, would be a file of the folder's name.
  PlaylistFileNames names;
  names.reserveFolders({"X"});
  names.reserveFolders({"X.M3U8", "Inside"});
  EXPECT_EQ(names.fileFor({"X"}), "X (2).m3u8");
  EXPECT_EQ(names.fileFor({"X.M3U8", "Inside"}), "X.M3U8/Inside.m3u8");
}

TEST(ReplacingFile, WritesTheWholeFileOrLeavesWhatStoodThere) {
  TempDirectory directory;
  std::string path = (directory.path() / "out/Rock/Mix.m3u8").string();
  {
    ReplacingFile file(path);
    file.append("#EXTM3U\n");
    EXPECT_FALSE(std::filesystem::exists(path)) << "visible before it is whole";
    file.append("/a.mp3\n");
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(fileBytes(path), "#EXTM3U\n/a.mp3\n");
  mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(path).permissions(), static_cast<std::filesystem::perms>(0666 & ~022));
  {
    ReplacingFile file(path);
    file.append("#EXTM3U\nreplaced\n");
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(fileBytes(path), "#EXTM3U\nreplaced\n");
  {
    ReplacingFile file(path);
    file.append("a part");
  }  // never committed: a run that failed after it began
  EXPECT_EQ(fileBytes(path), "#EXTM3U\nreplaced\n");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
    left.push_back(entry.path().lexically_relative(directory.path()).string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"out", "out/Rock", "out/Rock/Mix.m3u8"}));
}

TEST(ReplacingFile, SaysWhichPathCouldNotBeMadeOrWritten) {
  TempDirectory directory;
  directory.write("file", "x");
  std::filesystem::create_directories(directory.path() / "out/In the way.m3u8");
  const struct {
    std::string path;
    std::string failing;
    int error;
  } cases[] = {
      {"file/a.m3u8", "file", ENOTDIR},
      {"file/deeper/a.m3u8", "file", ENOTDIR},
      {"out/In the way.m3u8", "out/In the way.m3u8", EISDIR},
  };
  for (const auto& c : cases) {
    std::string path = (directory.path() / c.path).string();
    ReplacingFile file(path);
    file.append("#EXTM3U\n");
    std::optional<FileError> error = file.commit();
    ASSERT_TRUE(error) << c.path;
    EXPECT_EQ(error->path, (directory.path() / c.failing).string());
    EXPECT_EQ(error->error, c.error) << c.path << ": " << std::strerror(error->error);
  }
  EXPECT_TRUE(std::filesystem::is_directory(directory.path() / "out/In the way.m3u8"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path() / "out"),
                          std::filesystem::directory_iterator()),
            1)
      << "a temporary file was left";
}

// Run by a normal user: as root, in a child that becomes one.
TEST(ReplacingFile, RefusesAFolderItMayNotWriteTo) {
  TempDirectory directory;
  std::filesystem::permissions(directory.path(), std::filesystem::perms(0755));
  std::filesystem::path readOnly = directory.path() / "read-only";
  std::filesystem::create_directories(readOnly);
  std::filesystem::permissions(readOnly, std::filesystem::perms(0555));
  std::string path = (readOnly / "a.m3u8").string();
  std::string inside = (readOnly / "new/a.m3u8").string();
  auto check = [&] {
    ReplacingFile file(path);
    std::optional<FileError> error = file.commit();
    ReplacingFile deeper(inside);
    std::optional<FileError> deeperError = deeper.commit();
    return error && error->path == path && error->error == EACCES && deeperError &&
           deeperError->path == (readOnly / "new").string() && deeperError->error == EACCES;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(check());
    return;
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(!dropped ? 2 : check() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "could not become a normal user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::is_empty(readOnly));
}

}  // namespace
