// Work run on one core, to set beside the same work on all: what is found on
// several threads must be what one thread finds.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>

#include <string>

#include "program_run.h"

// Runs `work` with this thread, and the threads it starts, on the first core
// it may run on.
template <class Work>
auto onOneCore(Work work) {
  cpu_set_t every;
  EXPECT_EQ(sched_getaffinity(0, sizeof every, &every), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &every)) continue;
    CPU_SET(cpu, &one);
    break;
  }
  EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  auto result = work();
  EXPECT_EQ(sched_setaffinity(0, sizeof every, &every), 0);
  return result;
}

// The program run on one core: what it writes on one thread.
inline ProgramRun runOnOneCore(const std::string& path, const ProgramSetup& setup) {
  return onOneCore([&] { return runProgram(path, setup); });
}
