// Folders reached one name at a time, never through a symbolic link, and
// files that have no name until they are whole: a run that a signal ends
// leaves nothing behind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/folder_handle.h"
#include "platform/pending_file.h"
#include "temp_directory.h"
#include "test_files.h"

namespace {

std::size_t entriesIn(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(FolderHandle, NeverFollowsALinkBelowTheFolderNamed) {
  TempDirectory directory;
  std::filesystem::create_directories(directory.path() / "outside");
  std::filesystem::create_directories(directory.path() / "out");
  directory.write("out/file", "x");
  std::filesystem::create_symlink("../outside", directory.path() / "out/sub");
  std::filesystem::create_symlink("../outside/new", directory.path() / "out/dangling");
  std::filesystem::create_directory_symlink("out", directory.path() / "named");
  plist::FolderHandle folder;
  // The folder named may itself be a link.
  ASSERT_EQ(plist::FolderHandle::open((directory.path() / "named").string(), folder), 0);
  const struct {
    const char* name;
    int error;
  } cases[] = {{"sub", ELOOP}, {"dangling", ELOOP}, {"file", ENOTDIR}, {"made", 0}, {"made", 0}};
  for (const auto& c : cases) {
    plist::FolderHandle child;
    EXPECT_EQ(folder.openChild(c.name, child), c.error) << c.name;
    EXPECT_EQ(child.isOpen(), c.error == 0) << c.name;
  }
  EXPECT_TRUE(folder.holdsLink("sub"));
  EXPECT_FALSE(folder.holdsLink("made"));
  EXPECT_TRUE(std::filesystem::is_directory(directory.path() / "out/made"));
  EXPECT_EQ(entriesIn(directory.path() / "outside"), 0u);
}

TEST(PendingFile, HasNoNameUntilPlaced) {
  TempDirectory directory;
  plist::FolderHandle folder;
  ASSERT_EQ(plist::FolderHandle::open(directory.path().string(), folder), 0);
  for (bool named : {true, false}) {
    plist::PendingFile file;
    ASSERT_EQ(named ? file.openNamed(folder) : file.open(folder), 0);
    ASSERT_EQ(file.write("whole"), 0);
    // The named form has its hidden name, the other none at all (where the
    // file system has unnamed files).
    if (named) {
      EXPECT_EQ(entriesIn(directory.path()), 1u);
    }
    ASSERT_EQ(file.giveName(named ? "named" : "unnamed"), 0);
  }
  EXPECT_EQ(fileBytes((directory.path() / "named").string()), "whole");
  EXPECT_EQ(fileBytes((directory.path() / "unnamed").string()), "whole");
  EXPECT_EQ(entriesIn(directory.path()), 2u);
}

// Where every temporary name tried is taken, the files under them are
// another's: the placing fails and leaves each of them as it was.
TEST(PendingFile, LeavesTheFilesOfTakenTemporaryNames) {
  TempDirectory directory;
  plist::FolderHandle folder;
  ASSERT_EQ(plist::FolderHandle::open(directory.path().string(), folder), 0);
  directory.write("target", "old");
  constexpr unsigned kTaken = 4096;  // more names than this process tries before
  char name[64];
  for (unsigned n = 0; n < kTaken; ++n) {
    std::snprintf(name, sizeof name, ".trelmix-%x-%x", static_cast<unsigned>(::getpid()), n);
    directory.write(name, "theirs");
  }
  for (bool named : {true, false}) {
    plist::PendingFile file;
    const int opened = named ? file.openNamed(folder) : file.open(folder);
    if (named) {
      EXPECT_EQ(opened, EEXIST);
      continue;
    }
    ASSERT_EQ(opened, 0);
    ASSERT_EQ(file.write("new"), 0);
    // Only an unnamed file needs a temporary name to replace the target.
    if (entriesIn(directory.path()) == kTaken + 1) {
      EXPECT_EQ(file.giveName("target"), EEXIST);
    }
  }
  EXPECT_EQ(entriesIn(directory.path()), kTaken + 1);
  EXPECT_EQ(fileBytes((directory.path() / "target").string()), "old");
}

// Each signal that ends the program removes the named file first, and the
// program still ends by that signal.
TEST(PendingFile, ANamedFileGoesWithTheSignalThatEndsTheProgram) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(strsignal(signal));
    TempDirectory directory;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct rlimit noCore = {0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      plist::FolderHandle folder;
      plist::PendingFile file;
      if (plist::FolderHandle::open(directory.path().string(), folder) != 0 || file.openNamed(folder) != 0 ||
          file.write("a part") != 0) {
        ::_exit(1);
      }
      (void)!::write(ready[1], "r", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(entriesIn(directory.path()), 1u);
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(entriesIn(directory.path()), 0u);
  }
}

}  // namespace
