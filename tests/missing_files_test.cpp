/*
 * Checks how a track's path is classed by what stands on disk, using real files, links and
 * permissions in a temporary folder, and when a series of such results earns the user a hint.
 * checkTrackFile gives a state and an error number for one path; MissingFileTally counts these
 * results one by one and is then asked for its summary.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "analysis/missing_files.h"
#include "temp_directory.h"

namespace {

// Links are followed, so a link counts as what it leads to, and a folder in a file's place is as
// good as missing. Relative paths, URLs and the empty path stay unchecked. The error is 0 in each
// case, also for the missing ones.
TEST(MissingFiles, StatFollowingLinksTellsWhatIsThere) {
  TempDirectory folder;
  std::string base = folder.path().string();
  std::string present = folder.write("Music/present.mp3", "ID3");
  folder.write("Music/In Place Of A File/inner.mp3", "");
  std::filesystem::create_symlink(present, base + "/Music/link.mp3");
  std::filesystem::create_symlink(base + "/Music/gone.mp3", base + "/Music/dangling.mp3");
  struct Case {
    std::string path;
    FileState state;
  };
  // The length 5 given with "\0.mp3" keeps the NUL in the string; without it the literal would end
  // at once and the path would be that of the present file.
  const Case cases[] = {
      {present, FileState::Regular},
      {base + "/Music/link.mp3", FileState::Regular},
      {base + "/Music/absent.mp3", FileState::Missing},
      {base + "/Music/In Place Of A File", FileState::Missing},
      {base + "/Music/dangling.mp3", FileState::Missing},
      {present + "/under a file", FileState::Missing},  // ENOTDIR
      {base + "/No Folder/x.mp3", FileState::Missing},
      // No file has a NUL in its name, though the part before it exists.
      {present + std::string("\0.mp3", 5), FileState::Missing},
      {"Music/present.mp3", FileState::Unchecked},
      {"http://example.com/feed.mp3", FileState::Unchecked},
      {"", FileState::Unchecked},
  };
  for (const Case& c : cases) {
    FileCheck check = checkTrackFile(c.path);
    EXPECT_EQ(static_cast<int>(check.state), static_cast<int>(c.state)) << c.path;
    EXPECT_EQ(check.error, 0) << c.path;
  }
}

// Mode 0 takes away the search permission, so looking up the song fails with EACCES. That does not
// tell whether the file exists, hence Unreadable with the error kept, not Missing.
TEST(MissingFiles, AFolderThatCannotBeSearchedIsUnreadable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root searches every folder";
  TempDirectory folder;
  std::string file = folder.write("Locked/song.mp3", "ID3");
  std::string locked = (folder.path() / "Locked").string();
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  FileCheck check = checkTrackFile(file);
  ::chmod(locked.c_str(), 0700);  // so that the folder can be removed
  EXPECT_EQ(static_cast<int>(check.state), static_cast<int>(FileState::Unreadable));
  EXPECT_EQ(check.error, EACCES);
}

// The hint needs a missing file and no regular one. Unchecked and unreadable results neither
// prevent it nor enter its number: the last case counts four results but speaks of 2 files.
TEST(MissingFiles, TheHintWhenNoFileCheckedIsThere) {
  using S = FileState;
  struct Case {
    std::vector<FileCheck> checks;
    const char* summary;  // "" for none
  };
  const Case cases[] = {
      {{}, ""},
      {{{S::Unchecked}, {S::Unreadable, EACCES}}, ""},
      {{{S::Missing}, {S::Regular}, {S::Missing}}, ""},
      {{{S::Missing}, {S::Unchecked}, {S::Unreadable, EIO}, {S::Missing}},
       "none of the 2 files checked exists: do -pathfrom and -pathto map the library's folders to this computer?"},
  };
  for (const Case& c : cases) {
    // A tally adds up what it is given, so each case starts a new one.
    MissingFileTally tally;
    for (const FileCheck& check : c.checks) tally.count(check);
    EXPECT_EQ(tally.summary().value_or(""), c.summary) << c.checks.size();
  }
}

}  // namespace
