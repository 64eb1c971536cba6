#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/front_end.h"
#include "cli/option_suggestion.h"
#include "file_bytes.h"
#include "temp_directory.h"

namespace {

std::optional<OptionDictionary> parse(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return readOptionWords(static_cast<int>(words.size()), argv.data());
}

struct OptionsCase {
  std::vector<std::string> arguments;  // after the program name
  OptionDictionary options;
  // Held apart from options, since "--list" and "-list" both give list the value 1 and differ only
  // here.
  std::set<std::string, std::less<>> doubleDashFlags = {};
};

// A single dash takes the next word as its value, whatever it looks like, and gets 1 when no word
// is left: "-name -tid 5" sets name to "-tid" and drops the stray 5. A double dash never takes a
// value, so "--name abc" drops abc. The last use of a word wins, and "--tid -tid 5" also removes
// tid from the double-dash flags.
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
    // An assertion that ends the test, because the next lines dereference the optional.
    ASSERT_TRUE(options) << testing::PrintToString(c.arguments);
    EXPECT_EQ(*options, c.options) << testing::PrintToString(c.arguments);
    EXPECT_EQ(options->doubleDashFlags, c.doubleDashFlags) << testing::PrintToString(c.arguments);
  }
}

TEST(ProcessCommandArguments, GivesNothingWithoutArguments) {
  EXPECT_FALSE(parse({"trelmix"}));
  EXPECT_FALSE(parse({}));
}

// Runs the front end in this process and gives what it wrote on stderr.
std::string stderrOfMain(int argc, char** argv, int& status) {
  TempDirectory dir;
  std::string path = dir.write("stderr", "");
  std::fflush(stderr);
  int saved = ::dup(STDERR_FILENO);
  std::FILE* capture = std::fopen(path.c_str(), "wb");  // no CRLF where the C library would write one
  ::dup2(::fileno(capture), STDERR_FILENO);
  status = runFrontEnd(readOptionWords(argc, argv), argc, argv);
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::fclose(capture);
  return fileBytes(path);
}

TEST(Usage, NamesTheProgramTrelmixWithoutAnArgumentVector) {
  char* argv[] = {nullptr};
  // Starts at a value main should not return, so the 0 below must come from the call.
  int status = -1;
  EXPECT_EQ(stderrOfMain(0, argv, status),
            "Usage: trelmix\n"
            "          --list   [-name search] [-genre search]\n"
            "                   [-artist search] [-tid trackid]\n"
            "                   [-purchased y|n]\n");
  EXPECT_EQ(status, 0);
}

std::string sourceFile(const std::string& path) { return fileBytes(std::string(SOURCE_DIR) + "/" + path); }

using Words = std::set<std::string, std::less<>>;

// The option words, without dashes, that `text` names in the lines that are
// no comment: a dash or two, then two or more letters or digits.
Words optionWords(const std::string& text, const std::regex& word) {
  Words words;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Drops lines whose first character after blanks is "#", so an option named only in a shell
    // comment does not count.
    if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] == '#') continue;
    for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) words.insert((*it)[1].str());
  }
  return words;
}

// Every option of the table is offered by both completions and described in
// the manual page's OPTIONS, and none of them names an option the table lacks.
TEST(OptionTable, MatchesTheCompletionsAndTheManualPage) {
  // Words of one letter are looked for one by one: the scripts are full of
  // other commands' options.
  Words table, letters;
  for (const OptionSpec& option : optionTable()) {
    (option.word.size() > 1 ? table : letters).insert(std::string(option.word));
  }
  auto hasLetters = [&letters](const std::string& text, const std::string& dash, const std::string& name) {
    for (const std::string& letter : letters) {
      EXPECT_TRUE(std::regex_search(text, std::regex("(?:^|[\\s'(|!])" + dash + letter + "\\b")))
          << name << ": " << letter;
    }
  };

  const std::regex shellWord(R"((?:^|[\s'(|!])--?([a-z][a-z0-9]+)\b)");
  const std::string bash = sourceFile("completions/trelmix.bash");
  EXPECT_EQ(optionWords(bash, shellWord), table) << "completions/trelmix.bash";
  hasLetters(bash, "-", "completions/trelmix.bash");
  const std::string zsh = sourceFile("completions/_trelmix");
  EXPECT_EQ(optionWords(zsh, shellWord), table) << "completions/_trelmix";
  hasLetters(zsh, "-", "completions/_trelmix");

  // The tags of OPTIONS, the line after each .TP, name the options.
  const std::string page = sourceFile("docs/trelmix.1.in");
  const std::size_t begin = page.find("\n.SH OPTIONS\n");
  ASSERT_NE(begin, std::string::npos);
  const std::string section = page.substr(begin, page.find("\n.SH ", begin + 1) - begin);
  std::string tags;
  for (std::size_t at = section.find(".TP\n"); at != std::string::npos; at = section.find(".TP\n", at + 1)) {
    tags += section.substr(at + 4, section.find('\n', at + 4) - at - 4) + '\n';
  }
  EXPECT_EQ(optionWords(tags, std::regex(R"(\\-(?:\\-)?([a-z][a-z0-9]+))")), table) << tags;
  hasLetters(tags, R"(\\-)", "the manual's OPTIONS");

  // zsh shows each option with the table's description.
  for (const OptionSpec& option : optionTable()) {
    std::string pattern = "-";
    pattern += option.word;
    pattern += R"(\[([^\]]*)\])";
    const std::regex described(pattern);
    std::smatch match;
    if (std::regex_search(zsh, match, described)) {
      EXPECT_EQ(match[1].str(), option.description) << option.word;
    } else if (option.kind != OptionKind::Command && option.kind != OptionKind::Flag) {
      ADD_FAILURE() << option.word << " has no description in completions/_trelmix";
    }
  }
}

TEST(OptionWordDistance, CountsEachEditOnceLetterCaseIgnored) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  const Case cases[] = {
      {"list", "list", 0},
      {"LIST", "list", 0},
      {"lsit", "list", 1},
      {"lis", "list", 1},
      {"lists", "list", 1},
      {"lost", "list", 1},
      {"", "abc", 3},
      {"abc", "", 3},
      {"ab", "ba", 1},
      {"abcd", "badc", 2},
      // a swapped pair is not edited again: three edits, not two
      {"ca", "abc", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(optionWordDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(optionWordDistance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

TEST(OptionTable, RowsAreWholeAndUnique) {
  Words words;
  for (const OptionSpec& option : optionTable()) {
    EXPECT_TRUE(words.insert(std::string(option.word)).second) << option.word;
    EXPECT_FALSE(option.description.empty()) << option.word;
    // Only what stands in for a command is read by none.
    if (option.commands == 0) {
      EXPECT_TRUE(option.option == Option::Version || option.option == Option::Help || option.option == Option::H)
          << option.word;
    }
    EXPECT_EQ(option.commands & option.refusedBy, 0u) << option.word;
    // A refusal names both words.
    if (!option.noun.empty()) {
      EXPECT_FALSE(option.placeholder.empty()) << option.word;
    }
    if (option.kind != OptionKind::Value) {
      EXPECT_TRUE(option.noun.empty()) << option.word;
    }
  }
}

}  // namespace
