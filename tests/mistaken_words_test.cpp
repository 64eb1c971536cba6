// Words of a command line that the run does not use are said on standard
// error, while standard output and the status stay as without them; and -h
// lists every option of the table.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "program_run.h"
#include "temp_directory.h"

namespace {

const std::string kProgram = TRELMIX_PATH;
const std::string kSample = EXAMPLES_DIR "/home/Music/iTunes/iTunes Music Library.xml";
const std::string kNothingToDo = "trelmix: nothing to do: give --list, --playlists, --stats, --info or --changes\n";

ProgramRun run(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "trelmix");
  // No HOME: a run that read the user's library would say it has none.
  return runProgram(kProgram, ProgramSetup{arguments, {}});
}

struct MistakeCase {
  std::vector<std::string> arguments;  // after the program name
  // The same command line without its mistakes, whose output and status it
  // must keep; nothing for one that writes nothing and exits 0.
  std::optional<std::vector<std::string>> without;
  std::string said;  // the lines before what `without` writes on stderr
};

TEST(MistakenWords, AreSaidFirstAndChangeNothingElse) {
  const std::string& lib = kSample;
  const std::vector<std::string> list = {"--list", "-library", lib};
  const std::vector<std::string> playlists = {"--playlists", "-library", lib};
  auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };
  const MistakeCase cases[] = {
      // Unknown options, and the option each most likely meant
      {{"--lsit"}, std::nullopt, "trelmix: unknown option --lsit; did you mean --list?\n"},
      {with(list, {"-generes", "jazz"}), list, "trelmix: unknown option -generes; did you mean -genre?\n"},
      {with(list, {"-limt", "3"}), list, "trelmix: unknown option -limt; did you mean -limit?\n"},
      {with(list, {"--JSON"}), list, "trelmix: unknown option --JSON; did you mean --json?\n"},
      {with(list, {"-lsit", "x"}), list, "trelmix: unknown option -lsit; did you mean --list?\n"},
      // as near: the one with as many dashes, then the earlier
      {with(list, {"--playlistx"}), list, "trelmix: unknown option --playlistx; did you mean --playlists?\n"},
      {with(list, {"-playlistx", "x"}), list, "trelmix: unknown option -playlistx; did you mean -playlist?\n"},
      {with(list, {"-lim", "3"}), list, "trelmix: unknown option -lim; did you mean -tid?\n"},
      {with(list, {"--lim"}), list, "trelmix: unknown option --lim; did you mean --list?\n"},
      // too short, too far, or only -h near: no suggestion
      {with(list, {"--ls"}), list, "trelmix: unknown option --ls; trelmix -h lists them\n"},
      {with(list, {"-hxx", "1"}), list, "trelmix: unknown option -hxx; trelmix -h lists them\n"},
      {with(list, {"--tid=5"}), list, "trelmix: unknown option --tid=5; did you mean -tid?\n"},
      {with(list, {"--list=1"}), list, "trelmix: unknown option --list=1; did you mean --list?\n"},
      {with(list, {"--"}), list, "trelmix: unknown option --; trelmix -h lists them\n"},
      {with(list, {"--lsit", "-x", "1", "--lsit"}), list,
       "trelmix: unknown option --lsit; did you mean --list?\ntrelmix: unknown option -x; trelmix -h lists them\n"},
      // Words no option takes
      {with(list, {"jazz"}), list, "trelmix: jazz: no option takes this word; ignored\n"},
      {with(list, {""}), list, ""},
      {with(list, {"--json", "x", "x"}), with(list, {"--json"}), "trelmix: x: no option takes this word; ignored\n"},
      {with(list, {"--genre", "jazz"}), with(list, {"--genre"}),
       "trelmix: jazz: no option takes this word; ignored (write -genre jazz)\n"},
      {with(list, {"-name", "--tid", "5"}), with(list, {"-name", "--tid"}),
       "trelmix: 5: no option takes this word; ignored\n"},
      {with(list, {"---tid", "5"}), list,
       "trelmix: unknown option ---tid; did you mean -tid?\ntrelmix: 5: no option takes this word; ignored\n"},
      // Options the command does not read, unless a check refuses them
      {with(playlists, {"-genre", "x"}), playlists, "trelmix: -genre does not apply to --playlists; ignored\n"},
      {with(playlists, {"-genre", "x", "--genre", "-tid", "1"}), playlists,
       "trelmix: -genre does not apply to --playlists; ignored\ntrelmix: -tid does not apply to --playlists; "
       "ignored\n"},
      {with(playlists, {"zzz", "-name", "x", "--lsit"}), playlists,
       "trelmix: zzz: no option takes this word; ignored\n"
       "trelmix: -name does not apply to --playlists; ignored\n"
       "trelmix: unknown option --lsit; did you mean --list?\n"},
      {with(playlists, {"--duplicates"}), with(playlists, {"--duplicates"}), ""},
      {{"--stats", "-format", "x"}, std::vector<std::string>{"--stats", "-format", "x"}, ""},
      // Only a command that runs has options it does not read
      {{"--list", "--playlists", "-genre", "x", "--lsit"},
       std::vector<std::string>{"--list", "--playlists"},
       "trelmix: unknown option --lsit; did you mean --list?\n"},
      {{"--version", "--lsit", "-genre", "x"},
       std::vector<std::string>{"--version"},
       "trelmix: unknown option --lsit; did you mean --list?\n"},
      {{"--version", "-genre", "x"}, std::vector<std::string>{"--version"}, ""},
      // Nothing to do, unless something else was said
      {{"-genre", "jazz"}, std::nullopt, kNothingToDo},
      {{"-list", "yes", "-library", lib}, std::nullopt, kNothingToDo},
      {{"-list", "0", "jazz"}, std::nullopt, "trelmix: jazz: no option takes this word; ignored\n"},
      // Never with the usage text
      {{"--help", "--lsit", "jazz"}, std::vector<std::string>{"--help"}, ""},
      {{"--lsit", "-help", "jazz"}, std::vector<std::string>{"--help"}, ""},
  };
  for (const MistakeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ProgramRun result = run(c.arguments);
    ProgramRun expected;
    expected.status = 0;
    if (c.without) expected = run(*c.without);
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, c.said + expected.err);
    EXPECT_EQ(result.status, expected.status);
  }
}

// Each option given to each command that does not read it: said and
// ignored, or refused by a check, as the table's columns say.
TEST(MistakenWords, FollowTheTablesColumnsOfReadersAndRefusers) {
  const std::string missing = "/nonexistent/library.xml";
  for (const OptionSpec& command : optionTable()) {
    if (command.kind != OptionKind::Command) continue;
    for (const OptionSpec& option : optionTable()) {
      if (option.kind == OptionKind::Command || option.commands == 0 || (option.commands & command.commands) != 0)
        continue;
      std::vector<std::string> arguments = {command.written(), "-library", missing, option.written()};
      if (option.kind == OptionKind::Value) arguments.push_back("x");
      // --changes reads its library only with an earlier one to compare.
      if (command.option == Option::Changes) arguments.insert(arguments.end(), {"-since", missing});
      SCOPED_TRACE(testing::PrintToString(arguments));
      ProgramRun result = run(arguments);
      const std::string ignored =
          "trelmix: " + option.written() + " does not apply to " + command.written() + "; ignored\n";
      if ((option.refusedBy & command.commands) != 0) {
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.find(ignored), std::string::npos) << result.err;
      } else {
        EXPECT_EQ(result.err.substr(0, ignored.size()), ignored);
        EXPECT_EQ(result.status, 1) << result.err;  // the library is missing
      }
    }
  }
}

TEST(OptionList, ListsEveryRowOfTheTableAndReadsNoLibrary) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"--h"}, {"-h", "--help"}, {"--lsit", "--list", "-h"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    ProgramRun result = run(arguments);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    std::istringstream lines(result.out);
    std::string line;
    for (const OptionSpec& option : optionTable()) {
      ASSERT_TRUE(std::getline(lines, line)) << option.word;
      std::string words = option.written();
      if (option.kind == OptionKind::Value && !option.placeholder.empty()) {
        words += ' ';
        words += option.placeholder;
      }
      EXPECT_EQ(line.substr(0, words.size() + 1), words + " ");
      EXPECT_NE(line.find(option.description), std::string::npos) << line;
      // The commands that read it, in brackets.
      for (const OptionSpec& command : optionTable()) {
        if (command.kind != OptionKind::Command) continue;
        const bool named = line.find(command.written() + "]") != std::string::npos ||
                           line.find(command.written() + ",") != std::string::npos;
        EXPECT_EQ(named, (option.commands & command.commands) != 0) << line;
      }
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "See man trelmix for the details.");
    EXPECT_FALSE(std::getline(lines, line));
  }
  // The usage text wins.
  ProgramRun usage = run({"--help", "-h"});
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err.substr(0, 15), "Usage: trelmix\n");
}

}  // namespace

namespace {

// Three of four tracks in the cloud, without a Location; one playlist of
// the one with a file, one of a track in the cloud.
const std::string kCloudLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict>
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Here</string>
  <key>Location</key><string>file:///Music/here.mp3</string></dict>
<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>Cloud A</string></dict>
<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>Cloud B</string></dict>
<key>4</key><dict><key>Track ID</key><integer>4</integer><key>Name</key><string>Cloud C</string></dict>
</dict><key>Playlists</key><array>
<dict><key>Name</key><string>Local</string><key>Playlist ID</key><integer>10</integer>
  <key>Playlist Items</key><array><dict><key>Track ID</key><integer>1</integer></dict></array></dict>
<dict><key>Name</key><string>Streamed</string><key>Playlist ID</key><integer>11</integer>
  <key>Playlist Items</key><array><dict><key>Track ID</key><integer>2</integer></dict></array></dict>
<dict><key>Name</key><string>Repeated</string><key>Playlist ID</key><integer>12</integer>
  <key>Playlist Items</key><array><dict><key>Track ID</key><integer>1</integer></dict>
  <dict><key>Track ID</key><integer>1</integer></dict><dict><key>Track ID</key><integer>1</integer></dict></array></dict>
</array></dict></plist>
)";

TEST(UnusedChoices, AreSaidAfterTheOutputAndBeforePathfrom) {
  TempDirectory home;
  home.write(kLibraryInHome, kCloudLibrary);
  const std::string hint = "trelmix: 3 of the library's 4 tracks have no file on this computer; --all lists them too\n";
  const std::string header = "Listing contents...\n";
  auto runIn = [&home](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "trelmix");
    return runProgram(kProgram, ProgramSetup{arguments, {"HOME=" + home.path().string()}});
  };
  const struct {
    std::vector<std::string> arguments;
    std::string out, err;
  } cases[] = {
      // most of the library in the cloud: said whatever is listed, but not with --all
      {{"--list"}, header + "(1)\t Here - Unknown \n", hint},
      {{"--list", "--all", "-limit", "1"}, header + "(1)\t Here - Unknown \n", ""},
      {{"--stats", "--json"},
       "{\"Tracks\":1,\"Total Time\":0,\"Size\":0,\"Artists\":0,\"Albums\":0,\"Genres\":0,\"Play Count\":0}\n",
       hint},
      {{"--playlists", "-playlist", "Streamed"}, "Listing playlists...\n(11)\t Streamed - 0 tracks \n", hint},
      // the playlist options, then the hint, then -pathfrom
      {{"--list", "-playlist", "Nope", "-playlistid", "99"},
       header,
       "trelmix: -playlist matched no playlist\ntrelmix: -playlistid matched no playlist\n" + hint},
      {{"--list", "-playlist", "Local", "-playlistid", "11"},
       header,
       "trelmix: no playlist passed -playlist and -playlistid\n" + hint},
      {{"--list", "-playlist", "Local", "-playlistid", "10"}, header + "(1)\t Here - Unknown \n", hint},
      // a track listed three times is still one of the library's four
      {{"--list", "-playlist", "Repeated"},
       header + "(1)\t Here - Unknown \n(1)\t Here - Unknown \n(1)\t Here - Unknown \n",
       hint},
      {{"--list", "-format", "%{Name}", "-pathfrom", "/music", "-pathto", "/m"},
       "Here\n",
       hint + "trelmix: -pathfrom matched no track's path; the first is /Music/here.mp3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ProgramRun result = runIn(c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace

namespace {

TEST(WhereTexts, ThatDatesOrNumbersStandForAreSaidAfterTheOutput) {
  const std::string header = "Listing contents...\n";
  const std::string hint =
      "trelmix: 1 of the library's 21 tracks have no file on this computer; --all lists them too\n";
  auto where = [](const std::string& expression, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"--list", "-library", kSample, "--all", "-where", expression};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  const struct {
    std::vector<std::string> arguments;
    std::string err;
    int status = 0;
  } cases[] = {
      {where("Date Added >= 15/06/2023"),
       "trelmix: -where: Date Added holds dates; 15/06/2023 at character 15 is no date\n"},
      {where("Play Count >= ten or \"Play Count\" = \"x\""),
       "trelmix: -where: Play Count holds numbers; ten at character 15 is no number\n"
       "trelmix: -where: \"Play Count\" holds numbers; \"x\" at character 37 is no number\n"},
      {where("Play Count = a or Play Count = a"),
       "trelmix: -where: Play Count holds numbers; a at character 14 is no number\n"
       "trelmix: -where: Play Count holds numbers; a at character 32 is no number\n"},
      // a match, a key that holds texts, one no entry has, no entry asked
      {where("Play Count ~ 1* or Name = x or Genre != jazz"), ""},
      {where("Nope = x"), "trelmix: no entry has the key Nope\n"},
      {where("Play Count = ten", {"-tid", "99"}), ""},
      // before what else the run could not use
      {{"--list", "-library", kSample, "-where", "Date Added < yesterday"},
       "trelmix: -where: Date Added holds dates; yesterday at character 14 is no date\n" + hint},
      // a word after a number that is no unit
      {where("Play Count > 3 stars"),
       "trelmix: -where: unknown unit \"stars\" at character 16 (day, week, month, year)\n", 2},
      {where("Date Added in last 3 years"),
       "trelmix: -where: unknown unit \"years\" at character 22 (day, week, month)\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(result.out.substr(0, header.size()), header);
    }
  }
}

}  // namespace
