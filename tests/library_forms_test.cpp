// A library saved as a binary property list or as UTF-16 XML lists as its
// UTF-8 XML original does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_bytes.h"
#include "program_run.h"
#include "temp_directory.h"
#include "utf16_encode.h"

namespace {

// Each run gets a home directory of its own holding this library, which the program finds through
// HOME. What it says on both streams is returned, so a comparison covers warnings as well as the
// list.
std::string listing(const std::string& library, std::vector<std::string> arguments) {
  TempDirectory home;
  home.write(kLibraryInHome, library);
  arguments.insert(arguments.begin(), "trelmix");
  ProgramRun run = runProgram(TRELMIX_PATH, ProgramSetup{arguments, {"HOME=" + home.path().string()}});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out + run.err;
}

TEST(LibraryForms, ListAsTheXmlOriginal) {
  const std::vector<std::vector<std::string>> commands = {
      {"--list"}, {"--list", "-artist", "*e*"}, {"--list", "-purchased", "n", "-name", "*o*"}};
  for (const char* name : {"tracklist-music-1.0.6", "plistjs-itunes-9.0.3-small"}) {
    SCOPED_TRACE(name);
    const std::string xml = fileBytes(TESTDATA_DIR "/real-libraries/" + std::string(name) + ".xml");
    std::string declared = xml;
    // The declaration replaced is 16 characters long with its quotes. What the document declares
    // has to agree with the bytes it is then turned into.
    declared.replace(declared.find("encoding=\"UTF-8\""), 16, "encoding=\"UTF-16\"");
    const std::string forms[] = {
        fileBytes(TESTDATA_DIR "/libraries/" + std::string(name) + ".bplist"),
        withBom(toUtf16(declared, false), false),
        toUtf16(declared, true),
    };
    for (const auto& command : commands) {
      std::string original = listing(xml, command);
      // Something beyond the heading must be listed, or the forms could agree merely by each
      // listing nothing.
      ASSERT_GT(original.size(), std::string("Listing contents...\n").size()) << command.back();
      for (const std::string& form : forms) EXPECT_EQ(listing(form, command), original) << command.back();
    }
  }
}

}  // namespace
