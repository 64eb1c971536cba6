// Command lines run against a library in a home of their own, each with what
// it must write and its status.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "temp_directory.h"

// What a command line that asks for no command is told.
inline const std::string kNothingToDo =
    "trelmix: nothing to do: give --list, --playlists, --stats, --info or --changes\n";

struct Run {
  std::vector<std::string> arguments;  // after the program name
  std::string out;
  std::string err = "";
  int status = 0;
};

// Runs trelmix with `arguments` and HOME at `home`, standard input holding
// `input`.
inline ProgramRun runWithLibrary(const TempDirectory& home, std::vector<std::string> arguments,
                                 const std::string& input = "") {
  arguments.insert(arguments.begin(), "trelmix");
  return runProgram(TRELMIX_PATH, ProgramSetup{arguments, {"HOME=" + home.path().string()}}, input);
}

// Runs each of `runs` with HOME at `home`.
inline void expectRunsIn(const TempDirectory& home, const std::vector<Run>& runs) {
  for (const Run& expected : runs) {
    std::string command;
    for (const std::string& word : expected.arguments) command += " '" + word + "'";
    SCOPED_TRACE(command);
    ProgramRun result = runWithLibrary(home, expected.arguments);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
  }
}

// The same in a home whose library file holds `library`.
inline void expectRuns(const std::string& library, const std::vector<Run>& runs) {
  TempDirectory home;
  home.write(kLibraryInHome, library);
  expectRunsIn(home, runs);
}
