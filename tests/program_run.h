// Runs a program the way a shell would, and captures what it leaves behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

enum class StandardOutput {
  Captured,
  DevFull,     // every write fails for want of space (macOS has no /dev/full)
  Closed,      // no descriptor 1 at all
  ClosedPipe,  // a pipe whose reader has already gone
};

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended the program
  int signal = 0;
};

struct ProgramSetup {
  std::vector<std::string> argv;         // argv[0] included
  std::vector<std::string> environment;  // "NAME=value"; nothing else is passed on
  StandardOutput output = StandardOutput::Captured;
  bool ignoreSigpipe = false;
  std::optional<unsigned> user = std::nullopt;  // the user ID to run as; only root can change it (not on Windows)
};

// Standard input is a file that holds `input`.
ProgramRun runProgram(const std::string& path, const ProgramSetup& setup, const std::string& input = "");
