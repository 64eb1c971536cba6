// Tables of command lines run against one library in a home of its own, each
// with the standard output, standard error and status it must give.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "temp_directory.h"

struct ExpectedRun {
  std::vector<std::string> arguments;  // after the program name
  std::string out;
  std::string err = "";
  int status = 0;
};

inline const std::string kLibraryInHome = "Music/iTunes/iTunes Music Library.xml";

// Runs trelmix with `arguments` and HOME at `home`, standard input holding
// `input`.
inline ProgramRun runWithLibrary(const TempDirectory& home, std::vector<std::string> arguments,
                                 const std::string& input = "") {
  arguments.insert(arguments.begin(), "trelmix");
  return runProgram(TRELMIX_PATH, ProgramSetup{arguments, {"HOME=" + home.path().string()}}, input);
}

inline void expectRuns(const std::string& library, const std::vector<ExpectedRun>& runs) {
  TempDirectory home;
  home.write(kLibraryInHome, library);
  for (const ExpectedRun& expected : runs) {
    std::string command;
    for (const std::string& word : expected.arguments) command += " '" + word + "'";
    SCOPED_TRACE(command);
    ProgramRun result = runWithLibrary(home, expected.arguments);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, expected.err);
    EXPECT_EQ(result.status, expected.status);
  }
}
