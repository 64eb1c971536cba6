// The built program, run against fixture homes.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "program_run.h"
#include "sanitizers.h"
#include "temp_directory.h"

namespace {

// The strings below are built in the order they are written, so a constant that joins others must
// stay beneath them.
const std::string kProgram = TRELMIX_PATH;
const std::string kFixtureHome = TESTDATA_DIR "/home";

const std::string kUsage =
    "Usage: trelmix\n"
    "          --list   [-name search] [-genre search]\n"
    "                   [-artist search] [-tid trackid]\n"
    "                   [-purchased y|n]\n";
const std::string kHeader = "Listing contents...\n";

// The fixture's listed tracks, in library order.
const std::string kLove = "(1)\t Love - The Testers \n";
// Differs from the track before it in case alone, so a name pattern that ignores case has to find
// both.
const std::string kLOVE = "(2)\t LOVE - Shouters \n";
const std::string kLoveSong = "(3)\t Love Song - The Testers \n";
// The last letter of the name is two bytes in UTF-8, c3 a9 here and c3 89 in the capital form of
// the next track. The pattern cases rest on that.
const std::string kCafe = "(4)\t Caf\xc3\xa9 - Bj\xc3\xb6rk \n";
const std::string kCAFE = "(5)\t CAF\xc3\x89 - Loud Bj\xc3\xb6rk \n";
const std::string kBackInBlack = "(6)\t Back in Black - AC/DC \n";
const std::string kHidden = "(7)\t .hidden - Dot \n";
const std::string kStar = "(8)\t * - Star \n";
const std::string kNegative = "(-5)\t Negative - Minus \n";
const std::string kZero = "(0)\t Zero - Unknown \n";
// The name holds a percent sign with an s and a tab, the artist a line break and an ampersand.
// They must come out unchanged, so this one track takes up two lines of output.
const std::string kPure = "(11)\t 100%s Pure\tTab - Line\nBreak & Co \n";
const std::string kOddKinds = "(15)\t Odd Kinds - Unknown \n";
// Shares its ID with the first track; a search for ID 1 must list both.
const std::string kSameID = "(1)\t Same ID - Twin \n";
// An empty artist stays empty, unlike a missing one, which shows as "Unknown"; two spaces are then
// left after the dash.
const std::string kEmptyArtist = "(17)\t Empty Artist -  \n";
const std::string kVideoClip = "(19)\t Video Clip - Director \n";

// Together with the next constant this splits kAll, 2 tracks and 13 of the 15. A track added to
// the fixture belongs in kAll, in one of these two and in one of the two genre lists, at its place
// in library order.
const std::string kBought = kLove + kBackInBlack;
const std::string kNotBought = kLOVE + kLoveSong + kCafe + kCAFE + kHidden + kStar + kNegative + kZero + kPure +
                               kOddKinds + kSameID + kEmptyArtist + kVideoClip;
const std::string kAll = kLove + kLOVE + kLoveSong + kCafe + kCAFE + kBackInBlack + kHidden + kStar + kNegative +
                         kZero + kPure + kOddKinds + kSameID + kEmptyArtist + kVideoClip;
const std::string kWithoutGenre = kZero + kOddKinds + kEmptyArtist;
const std::string kWithGenre = kLove + kLOVE + kLoveSong + kCafe + kCAFE + kBackInBlack + kHidden + kStar + kNegative +
                               kPure + kSameID + kVideoClip;

// Puts the program's name in front, so callers give only the words after it. The environment given
// replaces the default one: an empty list means that HOME is unset, not that the fixture's home is
// used.
ProgramRun run(std::vector<std::string> arguments, std::vector<std::string> environment = {"HOME=" + kFixtureHome},
               StandardOutput output = StandardOutput::Captured) {
  arguments.insert(arguments.begin(), "trelmix");
  return runProgram(kProgram, ProgramSetup{arguments, environment, output});
}

const std::string kMissingLibraryHint =
    "trelmix: iTunes writes this file while \"Share iTunes Library XML with other applications\" is on"
    " (Preferences > Advanced), and File > Library > Export Library... writes one: save it at the path above\n";

// Takes the home without a slash at its end, as one is added here. The reason comes from strerror,
// so the expectation follows the wording of the system the test runs on.
std::string missingLibrary(const std::string& home) {
  return "trelmix: " + home + "/" + kLibraryInHome + ": " + std::strerror(ENOENT) + "\n" + kMissingLibraryHint;
}

// The defaults describe a run that succeeds silently, so a case names messages and a status only
// where it expects them.
struct CommandCase {
  std::vector<std::string> arguments;  // after the program name
  std::string out;
  std::string err = "";
  int status = 0;
};

// Compares both streams whole, so a message too many fails a case just as a missing one does.
TEST(Trelmix, RunsEachCommandLineAsDocumented) {
  // One dash makes the option take the next word, two dashes make it a flag. Lacking a pattern is
  // refused either way with status 2, but the advice differs with the spelling.
  const std::string needsName = "trelmix: -name needs a pattern\n";
  const std::string nameTakesNoValue = "trelmix: --name takes no value; write -name PATTERN\n";
  // Said where nothing is listed and some entries have no file.
  const std::string noFiles =
      "trelmix: 2 of the library's 19 tracks have no file on this computer; --all lists them too\n";
  const std::string nothingToDo = "trelmix: nothing to do: give --list, --playlists, --stats, --info or --changes\n";
  const CommandCase cases[] = {
      // Usage
      {{}, "", kUsage},
      {{"--help"}, "", kUsage},
      {{"-help"}, "", kUsage},
      {{"-help", "0"}, "", kUsage},
      {{"-help", ""}, "", kUsage},
      {{"--list", "--help"}, "", kUsage},
      {{"--help", "--list"}, "", kUsage},
      {{"--help", "--name"}, "", kUsage},
      // Runs that do nothing, and say why
      {{"abc"}, "", "trelmix: abc: no option takes this word; ignored\n"},
      {{""}, "", nothingToDo},
      {{"-x", "5"}, "", "trelmix: unknown option -x; trelmix -h lists them\n"},
      {{"--Help"}, "", "trelmix: unknown option --Help; did you mean --help?\n"},
      {{"---help"}, "", "trelmix: unknown option ---help; did you mean --help?\n"},
      {{"-name", "-help"}, "", nothingToDo},
      {{"--List"}, "", "trelmix: unknown option --List; did you mean --list?\n"},
      {{"-list", "yes"}, "", nothingToDo},
      {{"-list", "0"}, "", nothingToDo},
      {{"-list", "2"}, "", nothingToDo},
      {{"--list", "-list", "0"}, "", nothingToDo},
      {{"-list", "-name", "abc"}, "", "trelmix: abc: no option takes this word; ignored\n"},
      {{"-tid", "--list"}, "", nothingToDo},
      {{"--name"}, "", nothingToDo},
      // The list condition
      {{"--list"}, kHeader + kAll},
      {{"-list", "1"}, kHeader + kAll},
      {{"-list", " +01"}, kHeader + kAll},
      {{"-list"}, kHeader + kAll},
      {{"-list", "0", "--list"}, kHeader + kAll},
      // Track ID
      {{"--list", "-tid", "-1"}, kHeader + kAll},
      {{"--list", "--tid"}, kHeader + kLove + kSameID},
      {{"--list", "--tid", "5"},
       kHeader + kLove + kSameID,
       "trelmix: 5: no option takes this word; ignored (write -tid 5)\n"},
      {{"--list", "-tid"}, kHeader + kLove + kSameID},
      {{"--list", "-tid", "abc"}, kHeader + kZero},
      {{"--list", "-tid", "0"}, kHeader + kZero},
      {{"--list", "-tid", "6x"}, kHeader + kBackInBlack},
      {{"--list", "-tid", "-5"}, kHeader + kNegative},
      {{"--list", "-tid", "99"}, kHeader, noFiles},
      // Purchase
      {{"--list", "-purchased", "y"}, kHeader + kBought},
      {{"--list", "-purchased", "n"}, kHeader + kNotBought},
      {{"--list", "-purchased", "Y"}, kHeader + kNotBought},
      {{"--list", "-purchased", "yes"}, kHeader + kNotBought},
      {{"--list", "--purchased"}, kHeader + kNotBought},
      {{"--list", "-purchased"}, kHeader + kNotBought},
      // Patterns
      {{"--list", "-name", "love"}, kHeader + kLove + kLOVE},
      {{"--list", "-name", "love*"}, kHeader + kLove + kLOVE + kLoveSong},
      {{"--list", "-name", "*SONG*"}, kHeader + kLoveSong},
      {{"--list", "-name", "Caf?"}, kHeader, noFiles},
      {{"--list", "-name", "Caf??"}, kHeader + kCafe + kCAFE},
      {{"--list", "-name", "caf\xc3\xa9"}, kHeader + kCafe},
      {{"--list", "-artist", "AC?DC"}, kHeader + kBackInBlack},
      {{"--list", "-name", "?hidden"}, kHeader + kHidden},
      {{"--list", "-name", "\\*"}, kHeader + kStar},
      {{"--list", "-name", "*%s*"}, kHeader + kPure},
      {{"--list", "-artist", "line?break*"}, kHeader + kPure},
      {{"--list", "-artist", "unknown"}, kHeader + kZero + kOddKinds},
      {{"--list", "-artist", ""}, kHeader + kEmptyArtist},
      {{"--list", "-genre", "*"}, kHeader + kAll},
      {{"--list", "-genre", ""}, kHeader + kWithoutGenre},
      {{"--list", "-genre", "?*"}, kHeader + kWithGenre},
      {{"--list", "-name", "love", "-name", "zero"}, kHeader + kZero},
      // Filters together
      {{"--list", "-genre", "rock", "-purchased", "y"}, kHeader + kBackInBlack},
      {{"--list", "-genre", "pop", "-artist", "the*", "-tid", "3"}, kHeader + kLoveSong},
      {{"--list", "-tid", "1", "-name", "same*"}, kHeader + kSameID},
      {{"--list", "-tid", "1", "-purchased", "n"}, kHeader + kSameID},
      // A pattern option given as a flag: the message follows how it was written
      {{"--list", "--name"}, "", nameTakesNoValue, 2},
      {{"--list", "--name", "rock"},
       "",
       "trelmix: rock: no option takes this word; ignored (write -name rock)\n" + nameTakesNoValue,
       2},
      {{"--list", "-name"}, "", needsName, 2},
      {{"--list", "--name", "-name"}, "", needsName, 2},
      {{"--list", "-name", "x", "--name"}, "", nameTakesNoValue, 2},
      {{"--list", "--artist", "x"},
       "",
       "trelmix: x: no option takes this word; ignored (write -artist x)\n"
       "trelmix: --artist takes no value; write -artist PATTERN\n",
       2},
      {{"--genre", "--list"}, "", "trelmix: --genre takes no value; write -genre PATTERN\n", 2},
      {{"--list", "--artist", "-genre"}, "", "trelmix: -genre needs a pattern\n", 2},
  };
  for (const CommandCase& c : cases) {
    // The argument list is what tells the cases apart in a failure, as they carry no names.
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

TEST(Trelmix, UsageNamesTheProgramAsStarted) {
  // Calls runProgram directly, since run would put its own name first. The environment is empty
  // too: showing the usage takes no home directory.
  ProgramRun result = runProgram(kProgram, ProgramSetup{{"./some dir/trelmix"}, {}});
  // Everything from the first line break on is kept, so only the line with the name is replaced.
  EXPECT_EQ(result.err, "Usage: ./some dir/trelmix" + kUsage.substr(kUsage.find('\n')));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 0);
}

// The header is expected each time, as it is written before the library is loaded; the reason goes
// to standard error, after the library's path, and the status is 1.
TEST(Trelmix, ReportsALibraryItCannotLoad) {
  struct Case {
    const char* what;
    const char* bytes;   // nothing: no library file; "/": a directory in its place
    std::string reason;  // with the hint for a first run, after a missing file only
  };
  // The position in the malformed case can be counted out: the fourth line is a tab, a dict tag in
  // columns 2 to 7, then the wrong closing tag from column 8. A tab thus counts as one column.
  const Case cases[] = {
      {"missing", nullptr, std::string(std::strerror(ENOENT)) + "\n" + kMissingLibraryHint},
      {"a directory", "/", std::strerror(EISDIR) + std::string("\n")},
      {"malformed", "<plist>\n<dict>\n\t<key>Tracks</key>\n\t<dict></array>\n</dict></plist>",
       "line 4, column 8: closing tag does not match\n"},
      {"array at the top", "<plist><array/></plist>", "top level is not a dictionary\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory home;
    std::string library = (home.path() / kLibraryInHome).string();
    // The null check must come first, since a string_view cannot be made from a null pointer.
    if (c.bytes != nullptr && std::string_view(c.bytes) == "/") {
      std::filesystem::create_directories(library);
    } else if (c.bytes != nullptr) {
      home.write(kLibraryInHome, c.bytes);
    }
    ProgramRun result = run({"--list"}, {"HOME=" + home.path().string()});
    EXPECT_EQ(result.out, kHeader);
    EXPECT_EQ(result.err, "trelmix: " + library + ": " + c.reason);
    EXPECT_EQ(result.status, 1);
  }
}

// The third library does hold an entry with a name and a location, but "Tracks" is an array there,
// and only a dictionary is read for tracks.
TEST(Trelmix, ListsNothingFromALibraryWithoutTracks) {
  for (const char* library : {"<plist><dict/></plist>", "<plist><dict><key>Tracks</key><dict/></dict></plist>",
                              "<plist><dict><key>Tracks</key><array><dict><key>Name</key><string>N</string>"
                              "<key>Location</key><string>L</string></dict></array></dict></plist>"}) {
    SCOPED_TRACE(library);
    TempDirectory home;
    home.write(kLibraryInHome, library);
    ProgramRun result = run({"--list", "--name"}, {"HOME=" + home.path().string()});
    EXPECT_EQ(result.out, "");  // the flag is refused before the library is read
    EXPECT_EQ(result.status, 2);
    // Having no tracks is a success. The note about tracks without a file stays away as well,
    // since no entry lacks one.
    result = run({"--list"}, {"HOME=" + home.path().string()});
    EXPECT_EQ(result.out, kHeader);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// A slash at the end of HOME must not keep the library from being found.
TEST(Trelmix, FindsTheHomeDirectory) {
  ProgramRun trailing = run({"--list", "-tid", "6"}, {"HOME=" + kFixtureHome + "/"});
  EXPECT_EQ(trailing.out, kHeader + kBackInBlack);
  EXPECT_EQ(trailing.err, "");

  // The password database supplies the home when HOME is unset or empty, so the expected path has
  // to come from the same entry.
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  std::string home = user->pw_dir;
  // With a library at that place the program would list it, and the missing-file message expected
  // below would not come.
  if (std::filesystem::exists(home + "/" + kLibraryInHome)) GTEST_SKIP() << "the user has a library of their own";
  for (const std::vector<std::string>& environment : {std::vector<std::string>{}, std::vector<std::string>{"HOME="}}) {
    ProgramRun result = run({"--list"}, environment);
    EXPECT_EQ(result.out, kHeader);
    EXPECT_EQ(result.err, missingLibrary(home));
    EXPECT_EQ(result.status, 1);
  }
}

// Whether `user` may run the program at `path`: no folder on the way may be
// closed to it.
bool mayRun(uid_t user, const std::filesystem::path& path) {
  // The user is changed in a child process, because root that has given up its rights through
  // setuid cannot take them back, and the tests after this one need them.
  pid_t child = ::fork();
  // access asks on behalf of the real user, which setuid changes too when root calls it. The child
  // leaves through _exit, so it neither runs the test program's exit handlers nor writes out its
  // buffered output a second time.
  if (child == 0) ::_exit(::setuid(user) == 0 && ::access(path.c_str(), X_OK) == 0 ? 0 : 1);
  int status = 0;
  // The check on child comes first: after a failed fork it is -1, and waitpid would take that as
  // any child at all. A child ended by a signal counts as a no.
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// With neither HOME nor an entry in the password database there is no home to look in, and the
// message must tell an unset HOME from an empty one.
TEST(Trelmix, SaysWhyItFindsNoHomeDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run the program as a user the password database lacks";
  // Only a starting point: the loop moves on until it meets a number without an entry, as the case
  // requires.
  uid_t stranger = 40000;
  while (::getpwuid(stranger) != nullptr) ++stranger;
  // The checkout may lie under a folder only its owner enters, as /root and
  // every mktemp -d folder are: the stranger runs a copy from one it can enter.
  namespace fs = std::filesystem;
  // This is mode 755: others may read and enter, and only the owner may write.
  const fs::perms everyone = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  TempDirectory reachable;
  fs::permissions(reachable.path(), everyone);
  const fs::path program = reachable.path() / "trelmix";
  fs::copy_file(kProgram, program);
  fs::permissions(program, everyone);
  // Opening the folder itself is not enough when one above it is closed. The program would then
  // fail to start, which says nothing about its messages, so the test is skipped.
  if (!mayRun(stranger, program)) {
    GTEST_SKIP() << "a user without an entry cannot reach " << program
                 << ": the test needs a temporary folder (TMPDIR) every user can enter";
  }
  struct Case {
    std::vector<std::string> environment;
    const char* state;
  };
  for (const Case& c : {Case{{}, "unset"}, Case{{"HOME="}, "empty"}}) {
    SCOPED_TRACE(c.state);
    ProgramSetup setup{{"trelmix", "--list"}, c.environment};
    setup.user = stranger;
    // Runs the copy through runProgram, as run starts the original and has no place for a user.
    ProgramRun result = runProgram(program, setup);
    EXPECT_EQ(result.out, kHeader);
    EXPECT_EQ(result.err, std::string("trelmix: home directory: HOME is ") + c.state +
                              " and the password database has no entry for the user\n");
    EXPECT_EQ(result.status, 1);
  }
}

// Output that cannot be written must turn a listing that otherwise works into status 1, with the
// system's reason on standard error.
TEST(Trelmix, ReportsStandardOutputItCannotWrite) {
  ProgramRun closed = run({"--list"}, {"HOME=" + kFixtureHome}, StandardOutput::Closed);
  EXPECT_EQ(closed.err, std::string("trelmix: standard output: ") + std::strerror(EBADF) + "\n");
  EXPECT_EQ(closed.status, 1);

  // Writes to this device fail as on a full disk. Where it does not exist, the check with the
  // closed output has already been made.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here to fill standard output";
  ProgramRun full = run({"--list"}, {"HOME=" + kFixtureHome}, StandardOutput::DevFull);
  EXPECT_EQ(full.err, std::string("trelmix: standard output: ") + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(full.status, 1);

  // A failed library is still reported, after the output failure.
  TempDirectory home;
  // The new home is empty, so two things fail in one run; the order of the messages is part of
  // what is checked.
  ProgramRun both = run({"--list"}, {"HOME=" + home.path().string()}, StandardOutput::DevFull);
  EXPECT_EQ(both.err, std::string("trelmix: standard output: ") + std::strerror(ENOSPC) + "\n" +
                          missingLibrary(home.path().string()));
  EXPECT_EQ(both.status, 1);
}

// A cut output is no success: with SIGPIPE ignored the write fails and is
// said, as grep and jq say it; at its default the signal ends the program.
TEST(Trelmix, ReportsAReaderThatHasGone) {
  // Covers the track listing as text and as JSON, the playlists and the version, as each of them
  // must notice that its reader is gone.
  const std::vector<std::string> commands[] = {
      {"trelmix", "--list"}, {"trelmix", "--list", "--json"}, {"trelmix", "--playlists"}, {"trelmix", "--version"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command.back());
    ProgramSetup setup{command, {"HOME=" + kFixtureHome}, StandardOutput::ClosedPipe};
    setup.ignoreSigpipe = true;
    ProgramRun ignored = runProgram(kProgram, setup);
    EXPECT_EQ(ignored.err, std::string("trelmix: standard output: ") + std::strerror(EPIPE) + "\n");
    EXPECT_EQ(ignored.status, 1);

    // The same setup is used again, with the signal left at its default. The program is then ended
    // in the middle of the write and cannot say anything, so the signal is checked in place of a
    // status.
    setup.ignoreSigpipe = false;
    ProgramRun killed = runProgram(kProgram, setup);
    EXPECT_EQ(killed.err, "");
    EXPECT_EQ(killed.signal, SIGPIPE);
  }
}

// Memory running out while the records are built, after the document was
// read, is reported as when the reading runs out.
TEST(Trelmix, ReportsMemoryRunningOut) {
#if defined(TRELMIX_SANITIZED) || !defined(__linux__)
  // Sanitizers reserve far more address space than the limit below allows, so a program built with
  // them could not even start.
  GTEST_SKIP() << "needs an address space limit the system enforces, without sanitizers";
#else
  TempDirectory home;
  // Two million empty dictionaries of 7 bytes each make the 14 MB; they stand under "Playlists",
  // while "Tracks" is empty.
  std::string library = "<plist><dict><key>Tracks</key><dict/><key>Playlists</key><array>";
  for (int i = 0; i < 2000000; ++i) library += "<dict/>";
  const std::string path = home.write(kLibraryInHome, library + "</array></dict></plist>");
  // 30 MB: room for the program, not for the 14 MB file and its document
  // (both listings need about 60 MB, as neither builds a record per playlist).
  for (const std::string header : {"Listing contents...\n", "Listing playlists...\n"}) {
    const char* command = header == kHeader ? "--list" : "--playlists";
    // The first word after the script becomes $0 in the shell, so the program's path needs no
    // quoting of its own. With exec the program takes the shell's place, keeps the limit, and its
    // status is the one seen here. The limit is given in units of 1024 bytes.
    ProgramRun result = runProgram(
        "/bin/sh", ProgramSetup{{"sh", "-c", std::string("ulimit -v 30000 && exec \"$0\" ") + command, kProgram},
                                {"HOME=" + home.path().string()}});
    EXPECT_EQ(result.status, 1) << command;
    // The header is out before memory runs short, as with a library that cannot be loaded for
    // another reason.
    EXPECT_EQ(result.out, header);
    EXPECT_EQ(result.err, "trelmix: " + path + ": " + std::strerror(ENOMEM) + "\n");
  }
#endif
}

// Works on a copy in a temporary home, so a program that did write would spoil neither the fixture
// nor the other tests.
TEST(Trelmix, LeavesTheLibraryFileAsItWas) {
  TempDirectory home;
  std::string library = home.write(kLibraryInHome, fileBytes(kFixtureHome + "/" + kLibraryInHome));
  struct stat before;
  ASSERT_EQ(::stat(library.c_str(), &before), 0);
  std::string bytes = fileBytes(library);

  ProgramRun result = run({"--list"}, {"HOME=" + home.path().string()});
  // Shows that the library was really read; a run that never opened it would leave it unchanged
  // too.
  EXPECT_EQ(result.out, kHeader + kAll);

  struct stat after;
  ASSERT_EQ(::stat(library.c_str(), &after), 0);
  EXPECT_EQ(fileBytes(library), bytes);
  // Equal bytes alone would not reveal a file written anew with the same content; the time of
  // change can.
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  EXPECT_EQ(after.st_size, before.st_size);
}

TEST(Trelmix, ListsTheSampleLibrary) {
  const std::vector<std::string> sampleHome = {"HOME=" EXAMPLES_DIR "/home"};
  ProgramRun all = run({"--list"}, sampleHome);
  // The header's line is among the 21, which leaves 20 for the tracks.
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 21);
  EXPECT_EQ(all.err, "");
  ProgramRun jazz = run({"--list", "-genre", "jazz"}, sampleHome);
  // The pattern is in lower case, and the tracks keep their library order.
  EXPECT_EQ(jazz.out, kHeader +
                          "(2105)\t Caf\xc3\xa9 du Matin - Les Trois Chats \n"
                          "(2121)\t Blue Hour - Mara Quinn \n"
                          "(2123)\t Blue Hour (Live) - Mara Quinn \n"
                          "(2125)\t Rain on Tin - Mara Quinn \n");
  EXPECT_EQ(jazz.status, 0);
}

// "(ID)\t NAME - ARTIST ", without its newline. (std::regex would do, but
// g++ 12 warns inside it under the sanitizers.)
bool isTrackLine(std::string_view text) {
  // Take "(-5)\t Negative - Minus ": the closing bracket is at 3, the ID is "-5", and the search
  // for the dash starts at 6, the first letter of the name. The dash is found at 14, so the artist
  // starts at 17 of 23 characters.
  std::size_t close = text.find(")\t ");
  // Once these checks have passed, the bracket is at 1 or later, so the length taken for the ID
  // below cannot wrap around.
  if (!text.starts_with('(') || close == std::string_view::npos || !text.ends_with(' ')) return false;
  std::string_view id = text.substr(1, close - 1);
  if (id.starts_with('-')) id.remove_prefix(1);
  std::size_t dash = text.find(" - ", close + 3);
  // A lone minus fails, as nothing is left of the ID. An empty artist passes, because the space
  // that ends the line still follows the dash.
  return !id.empty() && id.find_first_not_of("0123456789") == std::string_view::npos &&
         dash != std::string_view::npos && dash + 3 < text.size();
}

// Libraries saved by real programs hold entries no fixture would think of, so only the form of
// each line and their number are checked, not the texts.
TEST(Trelmix, ListsRealExports) {
  struct Export {
    const char* file;
    std::size_t listed;  // entries of "Tracks" with a text under both "Name" and "Location"
  };
  const Export exports[] = {
      {"plistjs-itunes-9.0.3-small.xml", 42},
      {"lastfm-itunes-11.1.3.xml", 161},
      {"libpytunes-itunes-12.6.xml", 395},
      {"tracklist-music-1.0.6.xml", 4},
  };
  for (const Export& e : exports) {
    SCOPED_TRACE(e.file);
    TempDirectory home;
    // A link needs its folder to exist already. Linking also shows that a library reached through
    // a symbolic link is read.
    std::filesystem::create_directories(home.path() / "Music/iTunes");
    std::filesystem::create_symlink(std::string(TESTDATA_DIR "/real-libraries/") + e.file,
                                    home.path() / kLibraryInHome);
    ProgramRun result = run({"--list"}, {"HOME=" + home.path().string()});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Looks for the header at position 0 only. It is an assertion because the header's length is
    // cut off below, which would throw on a shorter output.
    ASSERT_EQ(result.out.rfind(kHeader, 0), 0u);
    std::size_t lines = 0;
    std::istringstream out(result.out.substr(kHeader.size()));
    // A line of the wrong form is reported but still counted, so the total stays comparable with
    // the number expected.
    for (std::string text; std::getline(out, text); ++lines) EXPECT_TRUE(isTrackLine(text)) << text;
    EXPECT_EQ(lines, e.listed);
  }
}

}  // namespace
