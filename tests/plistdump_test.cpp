// plistdump, the tool that prints what the reader reads, says when it cannot
// write it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

TEST(Plistdump, ReportsStandardOutputItCannotWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here to fill standard output";
  // Output shorter and longer than the buffer of standard output.
  for (const char* file :
       {"plist-vectors/cpython/TESTDATA_FMT_XML.plist", "real-libraries/tracklist-music-1.0.6.xml"}) {
    ProgramSetup setup{{"plistdump", std::string(TESTDATA_DIR) + "/" + file}, {}, StandardOutput::DevFull};
    ProgramRun run = runProgram(PLISTDUMP_PATH, setup);
    EXPECT_EQ(run.err, std::string("plistdump: standard output: ") + std::strerror(ENOSPC) + "\n") << file;
    EXPECT_EQ(run.status, 1) << file;
  }
}

}  // namespace
