// The files of -m3udir: names every common file system takes, no two that a
// case-insensitive or normalising one would merge, names that fit, and files
// that are written whole or not at all.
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

// Each refused byte becomes one underscore, so "\x1F\x01" gives "__", and letters beyond ASCII
// pass unchanged. A dot or space is refused only at the end: "..." becomes ".._" and ".hidden"
// stays. The empty name, "." and ".." each become a single "_".
TEST(PlaylistFileNames, MakesEachNameOneThatFileSystemsTake) {
  // The name with a NUL in it needs its length spelled out, 12 bytes, since a view built from the
  // bare literal would stop at "nul".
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

// The rows share one object, so their order matters: each answer takes a name that later rows must
// avoid. "MIX" has already become "MIX (2).m3u8" when "Mix (2)" asks, so that one becomes "Mix (2)
// (2).m3u8".
TEST(PlaylistFileNames, NumbersTheLaterOfTwoPathsThatFoldAlike) {
  // The literal with \x9F is split because the "e" after it would be read as another hex digit of
  // the escape.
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
  // The playlist X would be the file X.m3u8, which differs from this folder only in case.
  // Reserving the folder before the first fileFor lets X step aside although it is named first;
  // the folder keeps its spelling.
  names.reserveFolders({"X.M3U8", "Inside"});
  EXPECT_EQ(names.fileFor({"X"}), "X (2).m3u8");
  EXPECT_EQ(names.fileFor({"X.M3U8", "Inside"}), "X.M3U8/Inside.m3u8");
}

// A file name may take 255 bytes, of which ".m3u8" takes 5, leaving 250 for the name. " (2)" takes
// 4 more, hence 246 b's. After 249 c's a two-byte character would end at 251, so it goes entirely;
// after 248 d's one fits. The row of e's is cut right after its space, which is then the last
// character and turns into "_".
TEST(PlaylistFileNames, CutsALongNameToFitBeforeACharacter) {
  const std::string e = "\xC3\xA9";  // two bytes
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {std::string(243, 'a'), std::string(243, 'a') + ".m3u8"},
      {std::string(255, 'b'), std::string(250, 'b') + ".m3u8"},
      {std::string(300, 'b'), std::string(246, 'b') + " (2).m3u8"},  // the same name once cut
      {std::string(249, 'c') + e + "x", std::string(249, 'c') + ".m3u8"},
      {std::string(248, 'd') + e + e, std::string(248, 'd') + e + ".m3u8"},
      {std::string(249, 'e') + " " + std::string(50, 'x'), std::string(249, 'e') + "_.m3u8"},
      {std::string(249, 'f') + "\xF0\x9F\x8E\xB5", std::string(249, 'f') + ".m3u8"},
      // bytes that are no UTF-8 are cut where they lie
      {std::string(250, 'g') + "\x80\x80\x80\x80", std::string(250, 'g') + ".m3u8"},
      {std::string(249, 'h') + "\x80\x80\x80\x80", std::string(249, 'h') + "\x80.m3u8"},
  };
  PlaylistFileNames names;
  for (const auto& c : cases) {
    EXPECT_EQ(names.fileFor({c.name}), c.file) << c.name;
    EXPECT_LE(c.file.size(), kLongestFileName);
  }
  // Folders are cut to the longest name, and a number takes its digits' room.
  const std::string folder(300, 'z');
  const std::string longest(250, 'a');
  // These ten calls take the plain name and the numbers 2 to 10, so the next gets " (11)": 245 + 5
  // + 5 is again 255. The folder has no extension and keeps all 255 bytes.
  for (int i = 1; i <= 10; ++i) names.fileFor({folder, longest});
  EXPECT_EQ(names.fileFor({folder, longest}), std::string(255, 'z') + "/" + std::string(245, 'a') + " (11).m3u8");
}

// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // Hidden names are listed too, so a temporary file left behind would show up in the comparisons
  // below.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory order is unspecified; sorting makes the result comparable with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

plist::FolderHandle opened(const std::filesystem::path& path) {
  plist::FolderHandle folder;
  // ASSERT_EQ would not compile in a function that returns a value, so a failed open is recorded
  // and the handle is returned all the same.
  EXPECT_EQ(plist::FolderHandle::open(path.string(), folder), 0) << path;
  return folder;
}

TEST(ReplacingFile, WritesTheWholeFileOrLeavesWhatStoodThere) {
  TempDirectory directory;
  std::filesystem::create_directories(directory.path() / "out");
  plist::FolderHandle folder = opened(directory.path() / "out");
  const std::string path = (directory.path() / "out/Mix.m3u8").string();
  {
    ReplacingFile file(folder, "Mix.m3u8", path);
    file.append("#EXTM3U\n");
    file.append(std::string(100000, 'x'));
    EXPECT_TRUE(namesIn(directory.path() / "out").empty()) << "visible before it is whole";
    file.append("\n/a.mp3\n");
    // commit() returns the error if there was one, so false here means the file was placed.
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(fileBytes(path), "#EXTM3U\n" + std::string(100000, 'x') + "\n/a.mp3\n");
  mode_t mask = ::umask(022);
  ::umask(mask);
  EXPECT_EQ(std::filesystem::status(path).permissions(), static_cast<std::filesystem::perms>(0666 & ~022));
  {
    ReplacingFile file(folder, "Mix.m3u8", path);
    file.append("#EXTM3U\nreplaced\n");
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(fileBytes(path), "#EXTM3U\nreplaced\n");
  {
    // Leaving the scope without commit() must discard the bytes: the old content stays, and no
    // other name remains in the folder.
    ReplacingFile file(folder, "Mix.m3u8", path);
    file.append("a part");
  }  // never committed: a run that failed after it began
  EXPECT_EQ(fileBytes(path), "#EXTM3U\nreplaced\n");
  EXPECT_EQ(namesIn(directory.path() / "out"), std::vector<std::string>{"Mix.m3u8"});
}

TEST(ReplacingFile, LeavesAFolderOrALinkAtItsNameAsItIs) {
  TempDirectory directory;
  std::filesystem::create_directories(directory.path() / "out/In the way.m3u8");
  directory.write("outside/Mix.m3u8", "outside");
  // A relative target is resolved from the folder holding the link, so both links lead to the
  // sibling folder "outside".
  std::filesystem::create_symlink("../outside/Mix.m3u8", directory.path() / "out/Mix.m3u8");
  std::filesystem::create_symlink("../outside/New.m3u8", directory.path() / "out/New.m3u8");
  plist::FolderHandle folder = opened(directory.path() / "out");
  const struct {
    std::string name;
    int error;
    bool linkInTheWay;
  } cases[] = {
      {"In the way.m3u8", EISDIR, false},
      {"Mix.m3u8", ELOOP, true},
      {"New.m3u8", ELOOP, true},  // a link to nothing yet
  };
  for (const auto& c : cases) {
    const std::string path = (directory.path() / "out" / c.name).string();
    ReplacingFile file(folder, c.name, path);
    file.append("#EXTM3U\n");
    std::optional<FileError> error = file.commit();
    // Stops the test here, since the lines below dereference the error.
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->path, path);
    EXPECT_EQ(error->error, c.error) << c.name << ": " << std::strerror(error->error);
    EXPECT_EQ(error->linkInTheWay, c.linkInTheWay) << c.name;
  }
  EXPECT_EQ(namesIn(directory.path() / "out"), (std::vector<std::string>{"In the way.m3u8", "Mix.m3u8", "New.m3u8"}));
  EXPECT_TRUE(std::filesystem::is_symlink(directory.path() / "out/Mix.m3u8"));
  // Writing through the dangling link would have created New.m3u8 here.
  EXPECT_EQ(namesIn(directory.path() / "outside"), std::vector<std::string>{"Mix.m3u8"});
  EXPECT_EQ(fileBytes((directory.path() / "outside/Mix.m3u8").string()), "outside");
}

// Run by a normal user: as root, in a child that becomes one.
TEST(ReplacingFile, RefusesAFolderItMayNotWriteTo) {
  TempDirectory directory;
  // The user the child turns into needs search permission on the parent to reach the folder inside
  // it.
  std::filesystem::permissions(directory.path(), std::filesystem::perms(0755));
  std::filesystem::path readOnly = directory.path() / "read-only";
  std::filesystem::create_directories(readOnly);
  // Reading and searching stay allowed, so opening the folder succeeds and the refusal has to come
  // from creating something in it.
  std::filesystem::permissions(readOnly, std::filesystem::perms(0555));
  auto check = [&] {
    plist::FolderHandle folder = opened(readOnly);
    // "shown" is no real path: the file is placed through the folder handle, and this text only
    // comes back in the error.
    ReplacingFile file(folder, "a.m3u8", "shown");
    std::optional<FileError> error = file.commit();
    plist::FolderHandle child;
    // openChild makes a folder that is missing, so it must be refused as well.
    return error && error->path == "shown" && error->error == EACCES && folder.openChild("new", child) == EACCES;
  };
  // Permission bits do not hold root back, so the check means something only for another user.
  if (::geteuid() != 0) {
    EXPECT_TRUE(check());
    return;
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because after setuid the process could no longer change it. The exit
    // status carries the result to the parent: 2 if the user could not be changed, 1 if the check
    // failed, 0 if it held. _exit skips destructors, so the child does not destroy its copy of the
    // temporary directory.
    bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(!dropped ? 2 : check() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "could not become a normal user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Neither the playlist, the folder "new" nor a temporary file may have been left by the refused
  // attempts.
  EXPECT_TRUE(std::filesystem::is_empty(readOnly));
}

}  // namespace
