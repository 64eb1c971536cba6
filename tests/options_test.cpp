#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "temp_directory.h"
#include "trelmix.h"

int trelmix_main(int argc, char** argv);  // main of trelmix, renamed for this test

namespace {

std::optional<OptionDictionary> parse(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return processCommandArguments(static_cast<int>(words.size()), argv.data());
}

struct OptionsCase {
  std::vector<std::string> arguments;  // after the program name
  OptionDictionary options;
  std::set<std::string, std::less<>> doubleDashFlags = {};
};

TEST(ProcessCommandArguments, BuildsTheOptionDictionary) {
  const OptionsCase cases[] = {
      {{"abc"}, {}},
      {{""}, {}},
      {{"--list"}, {{"list", 1}}, {"list"}},
      {{"-list"}, {{"list", 1}}},
      {{"-list", "1"}, {{"list", "1"}}},
      {{"-name", "-genre"}, {{"name", "-genre"}}},
      {{"-name", "--list"}, {{"name", "--list"}}},
      {{"-name", "-tid", "5"}, {{"name", "-tid"}}},
      {{"--name", "abc"}, {{"name", 1}}, {"name"}},
      {{"-tid", "5", "-tid", "7"}, {{"tid", "7"}}},
      {{"-tid", "5", "--tid"}, {{"tid", 1}}, {"tid"}},
      {{"--tid", "-tid", "5"}, {{"tid", "5"}}},
      {{"--tid", "-tid"}, {{"tid", 1}}},
      {{"--tid=5"}, {{"tid=5", 1}}, {"tid=5"}},
      {{"-abc"}, {{"abc", 1}}},
      {{"---list"}, {{"-list", 1}}, {"-list"}},
      {{"--List"}, {{"List", 1}}, {"List"}},
      {{"--"}, {{"", 1}}, {""}},
      {{"-"}, {{"", 1}}},
      {{"-", "abc"}, {{"", "abc"}}},
      {{"-name", ""}, {{"name", ""}}},
      {{"x", "--list", "y", "-name", "Caf\xc3\xa9", "z", "-genre"},
       {{"list", 1}, {"name", "Caf\xc3\xa9"}, {"genre", 1}},
       {"list"}},
  };
  for (const OptionsCase& c : cases) {
    std::vector<std::string> words{"trelmix"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::optional<OptionDictionary> options = parse(words);
    ASSERT_TRUE(options) << testing::PrintToString(c.arguments);
    EXPECT_EQ(*options, c.options) << testing::PrintToString(c.arguments);
    EXPECT_EQ(options->doubleDashFlags, c.doubleDashFlags) << testing::PrintToString(c.arguments);
  }
}

TEST(ProcessCommandArguments, GivesNothingWithoutArguments) {
  EXPECT_FALSE(parse({"trelmix"}));
  EXPECT_FALSE(parse({}));
}

// Runs main in this process and gives what it wrote on stderr.
std::string stderrOfMain(int argc, char** argv, int& status) {
  TempDirectory dir;
  std::string path = dir.write("stderr", "");
  std::fflush(stderr);
  int saved = ::dup(STDERR_FILENO);
  std::FILE* capture = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(capture), STDERR_FILENO);
  status = trelmix_main(argc, argv);
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::fclose(capture);
  return fileBytes(path);
}

TEST(Usage, NamesTheProgramTrelmixWithoutAnArgumentVector) {
  char* argv[] = {nullptr};
  int status = -1;
  EXPECT_EQ(stderrOfMain(0, argv, status),
            "Usage: trelmix\n"
            "          --list   [-name search] [-genre search]\n"
            "                   [-artist search] [-tid trackid]\n"
            "                   [-purchased y|n]\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
