// The options that choose the library file, filter by album and playlist,
// list the playlists and tell the version, run against the sample library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "program_run.h"
#include "temp_directory.h"

namespace {

const std::string kProgram = TRELMIX_PATH;
const std::string kSample = EXAMPLES_DIR "/home/Music/iTunes/iTunes Music Library.xml";
const std::string kHeader = "Listing contents...\n";
const std::string kPlaylistsHeader = "Listing playlists...\n";

// The space before the newline belongs to the program's line format, so these texts must keep it
// to compare equal.
const std::string kMorningLight = "(2101)\t Morning Light - Aurora Fields \n";
const std::string kQuietRiver = "(2103)\t Quiet River - Aurora Fields \n";
const std::string kSondag = "(2111)\t S\xc3\xb8ndag - Fjord Ensemble \n";
const std::string kElectric = "(2115)\t Electric Avenue Dreams - The Voltage \n";
const std::string kMidnight = "(2117)\t Midnight Run - The Voltage \n";
const std::string kRainOnTin = "(2125)\t Rain on Tin - Mara Quinn \n";
const std::string kMakingOf = "(2131)\t Making of Open Country - Aurora Fields \n";
// Track 2115 stands both first and last, and the order is not that of the IDs. A listing that
// sorted the tracks or dropped repeats would therefore not match.
const std::string kRoadTrip = kElectric + kMidnight + kMorningLight + kElectric;
const std::string kRainyDays = kRainOnTin + kSondag;
// A playlist inside a folder is shown with the folder's name and a slash before its own, and a
// count of one takes the singular word.
const std::string kPlaylists =
    "(3001)\t Library - 20 tracks \n"
    "(3101)\t Music - 19 tracks \n"
    "(3111)\t Movies - 1 track \n"
    "(3121)\t Purchased - 1 track \n"
    "(3201)\t Jazz Evenings - 4 tracks \n"
    "(3301)\t Trips - 5 tracks \n"
    "(3311)\t Trips/Road Trip - 4 tracks \n"
    "(3321)\t Trips/Rainy Days - 2 tracks \n";

// Runs the program with its output captured. The arguments come by value because the program's own
// name is put in front of them as argument zero, which callers leave out. The environment is empty
// unless a case gives one.
ProgramRun run(std::vector<std::string> arguments, std::vector<std::string> environment = {}, std::string input = "") {
  arguments.insert(arguments.begin(), "trelmix");
  return runProgram(kProgram, ProgramSetup{arguments, environment, StandardOutput::Captured, false}, input);
}

// "(ID)\t PATH - N tracks " (or "1 track "), taken apart.
struct PlaylistLine {
  std::string path;
  std::size_t tracks;
};
// Gives nothing for a line that departs from the format. For "(3311)\t Trips/Road Trip - 4 tracks
// " the bracket closes at 5 and the last " - " starts at 23, so the path is the 15 characters from
// 8 on and the count is read from 26.
std::optional<PlaylistLine> playlistLine(const std::string& text) {
  const std::size_t idEnd = text.find(")\t ");
  // Searched from the end because a playlist's name may itself contain " - ", while the count
  // comes last.
  const std::size_t countStart = text.rfind(" - ");
  // The search from index 1 has to stop exactly at the closing bracket, so that only digits and
  // minus signs stand between the brackets.
  if (text.empty() || text[0] != '(' || idEnd == std::string::npos || countStart == std::string::npos ||
      countStart < idEnd || text.find_first_not_of("-0123456789", 1) != idEnd) {
    return std::nullopt;
  }
  const std::string count = text.substr(countStart + 3);
  const std::size_t digits = count.find_first_not_of("0123456789");
  // Zero means that no digit follows the dash, and npos that nothing follows the digits. Leaving
  // here also keeps stoul from being called on an empty text, which would throw.
  if (digits == 0 || digits == std::string::npos) return std::nullopt;
  const std::size_t tracks = std::stoul(count.substr(0, digits));
  // The noun must agree with the number, so "1 tracks " is refused as much as "2 track ".
  if (count.substr(digits) != (tracks == 1 ? " track " : " tracks ")) return std::nullopt;
  return PlaylistLine{text.substr(idEnd + 3, countStart - idEnd - 3), tracks};
}

struct CommandCase {
  std::vector<std::string> arguments;  // after the program name; -library names the sample
  std::string out;
  std::string err = "";
  // The defaults describe a silent success, so a case spells out only its error text or a status
  // other than 0.
  int status = 0;
};

// The message for an option written with two dashes that wants a value; the form with one dash and
// no value has a different text, written out in the cases.
std::string noValue(const std::string& word, const std::string& placeholder) {
  return "trelmix: --" + word + " takes no value; write -" + word + " " + placeholder + "\n";
}

TEST(PlaylistOptions, RunEachCommandLineAsDocumented) {
  const std::string conflict = "trelmix: --list and --playlists cannot be combined\n";
  const std::string version = "trelmix " TRELMIX_VERSION "\n";
  // The line goes to standard error whenever tracks are listed without a tid or album filter
  // hiding the matter, so several cases below expect it beside an ordinary listing.
  const std::string noFiles =
      "trelmix: 1 of the library's 21 tracks have no file on this computer; --all lists them too\n";
  const std::string noPlaylist = "trelmix: -playlist matched no playlist\n";
  const std::string nothingToDo = "trelmix: nothing to do: give --list, --playlists, --stats, --info or --changes\n";
  const std::string& lib = kSample;
  // Where no status is given, 0 is expected, which includes the nothing-to-do and unknown-option
  // messages; conflicting commands and options without a value give 2. In "-name -version" the
  // second word is the value of the first, so no version is printed. A command given with one dash
  // takes a value: 1, even as " 1", turns it on, while 0, 2 and yes leave it off. The literal with
  // \x9c is split because the b after it would be read as another hex digit.
  const CommandCase cases[] = {
      // The version, after help and before everything else.
      {{"--version"}, version},
      {{"-version", "0"}, version},
      {{"-version"}, version},
      {{"--list", "--playlists", "--name", "--version"}, version},
      {{"--version", "--help"},
       "",
       "Usage: trelmix\n"
       "          --list   [-name search] [-genre search]\n"
       "                   [-artist search] [-tid trackid]\n"
       "                   [-purchased y|n]\n"},
      {{"-name", "-version"}, "", nothingToDo},
      {{"--Version"}, "", "trelmix: unknown option --Version; did you mean --version?\n"},
      // Neither command: nothing but that, whatever else is wrong.
      {{"--library", "--playlist", "--album"}, "", nothingToDo},
      {{"-playlists", "2", "-library", lib}, "", nothingToDo},
      {{"-playlists", "yes", "-library", lib}, "", nothingToDo},
      // Both commands.
      {{"--list", "--playlists"}, "", conflict, 2},
      {{"-list", "1", "-playlists", " 1"}, "", conflict, 2},
      {{"--playlists", "--list", "--name", "--library"}, "", conflict, 2},
      {{"--list", "-playlists", "0", "-library", lib, "-album", "hafenlichter"},
       kHeader + "(2107)\t \xc3\x9c"
                 "ber den Wolken - Kapelle Nord \n(2137)\t Northern Lines - Kapelle Nord \n"},
      // Options without a value, in the order name, genre, artist, album,
      // playlist, library; the track filters only where tracks are listed.
      {{"--list", "--album"}, "", noValue("album", "PATTERN"), 2},
      {{"--list", "-album"}, "", "trelmix: -album needs a pattern\n", 2},
      {{"--list", "--playlist"}, "", noValue("playlist", "PATTERN"), 2},
      {{"--list", "-playlist"}, "", "trelmix: -playlist needs a pattern\n", 2},
      {{"--list", "--library"}, "", noValue("library", "FILE"), 2},
      {{"--list", "-library"}, "", "trelmix: -library needs a file\n", 2},
      {{"--list", "--library", "--playlist", "--album", "--artist"}, "", noValue("artist", "PATTERN"), 2},
      {{"--list", "--library", "--playlist", "--album"}, "", noValue("album", "PATTERN"), 2},
      {{"--list", "--library", "--playlist"}, "", noValue("playlist", "PATTERN"), 2},
      {{"--playlists", "--library", "--playlist"}, "", noValue("playlist", "PATTERN"), 2},
      {{"--playlists", "--library"}, "", noValue("library", "FILE"), 2},
      {{"--playlists", "-library", lib, "--name", "--genre", "--artist", "--album", "--tid", "--purchased"},
       kPlaylistsHeader + kPlaylists,
       "trelmix: -name does not apply to --playlists; ignored\n"
       "trelmix: -genre does not apply to --playlists; ignored\n"
       "trelmix: -artist does not apply to --playlists; ignored\n"
       "trelmix: -album does not apply to --playlists; ignored\n"
       "trelmix: -tid does not apply to --playlists; ignored\n"
       "trelmix: -purchased does not apply to --playlists; ignored\n"},
      // -album, with the rules of -genre.
      {{"--list", "-library", lib, "-album", "open country"}, kHeader + kMorningLight + kQuietRiver + kMakingOf},
      {{"--list", "-library", lib, "-album", "open*", "-name", "q*"}, kHeader + kQuietRiver},
      {{"--list", "-library", lib, "-album", ""}, kHeader + "(2129)\t Untitled Demo - Sam Porter \n"},
      // -playlist with --list: the playlist's order, a track as often as it is listed.
      {{"--list", "-library", lib, "-playlist", "road trip"}, kHeader + kRoadTrip},
      {{"--list", "-library", lib, "-playlist", "Trips/*"}, kHeader + kRoadTrip + kRainyDays},
      {{"--list", "-library", lib, "-playlist", "R*"}, kHeader + kRoadTrip + kRainyDays},
      {{"--list", "-library", lib, "-playlist", "Road Trip", "-artist", "the voltage"},
       kHeader + kElectric + kMidnight + kElectric},
      {{"--list", "-library", lib, "-playlist", "Road Trip", "-tid", "2115"}, kHeader + kElectric + kElectric},
      {{"--list", "-library", lib, "-playlist", "Rainy Days", "-purchased", "y"}, kHeader, noFiles},
      {{"--list", "-library", lib, "-playlist", "Road"}, kHeader, noPlaylist + noFiles},
      // --playlists, all of them or those -playlist matches.
      {{"--playlists", "-library", lib}, kPlaylistsHeader + kPlaylists},
      {{"-playlists", "1", "-library", lib, "-playlist", "trips"}, kPlaylistsHeader + "(3301)\t Trips - 5 tracks \n"},
      {{"--playlists", "-library", lib, "-playlist", "*/*"},
       kPlaylistsHeader + "(3311)\t Trips/Road Trip - 4 tracks \n(3321)\t Trips/Rainy Days - 2 tracks \n"},
      {{"--playlists", "-library", lib, "-playlist", "none"}, kPlaylistsHeader, noPlaylist},
  };
  for (const CommandCase& c : cases) {
    std::string line;
    for (const std::string& word : c.arguments) line += " '" + word + "'";
    // Puts the quoted command line into each failure message, since all cases share the same three
    // checks.
    SCOPED_TRACE("trelmix" + line);
    ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// HOME is not consulted; a file that cannot be read is named as given, and
// only the default path earns the hint on how the player writes it.
TEST(PlaylistOptions, ReadTheLibraryNamed) {
  TempDirectory dir;
  // This file is never created, so opening it has to fail with ENOENT.
  const std::string missing = (dir.path() / "Library.xml").string();
  // The key Tracks has no value. The tags before the closing dict tag take 7 + 6 + 5 + 6 + 6 = 30
  // characters, so the error is expected at column 31.
  const std::string junk = dir.write("junk.xml", "<plist><dict><key>Tracks</key></dict></plist>");
  const std::string sample = fileBytes(kSample);
  const std::string binary = TESTDATA_DIR "/libraries/tracklist-music-1.0.6.bplist";
  struct SourceCase {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
    std::string err;
    int status;
  };
  // The header is expected on standard output even when the library cannot be read, and the
  // failure shows in the error text and in status 1. System errors are compared through strerror
  // because their wording belongs to the platform. Standard input is named in words in the
  // messages, not by the dash that selects it.
  const SourceCase cases[] = {
      {{"--list", "-library", kSample, "-tid", "2117"}, "", kHeader + kMidnight, "", 0},
      {{"--list", "-library", "-", "-tid", "2117"}, sample, kHeader + kMidnight, "", 0},
      {{"--playlists", "-library", "-", "-playlist", "Trips"},
       sample,
       kPlaylistsHeader + "(3301)\t Trips - 5 tracks \n",
       "",
       0},
      // Every form the reader reads, from a file or from standard input.
      {{"--list", "-library", "-", "-playlist", "Music"},
       fileBytes(binary),
       kHeader + "(215)\t Fog - Flame 1 \n(217)\t Shrine - Flame 1 \n",
       "",
       0},
      {{"--playlists", "-library", binary, "-playlist", "Music"},
       "",
       kPlaylistsHeader + "(901)\t Music - 2 tracks \n",
       "",
       0},
      {{"--list", "-library", missing}, "", kHeader, "trelmix: " + missing + ": " + std::strerror(ENOENT) + "\n", 1},
      {{"--playlists", "-library", missing},
       "",
       kPlaylistsHeader,
       "trelmix: " + missing + ": " + std::strerror(ENOENT) + "\n",
       1},
      {{"--list", "-library", junk},
       "",
       kHeader,
       "trelmix: " + junk + ": line 1, column 31: dictionary key without a value\n",
       1},
      {{"--list", "-library", "-"}, "", kHeader, "trelmix: standard input: line 1, column 1: empty document\n", 1},
      {{"--playlists", "-library", "-"},
       "[]",
       kPlaylistsHeader,
       "trelmix: standard input: line 1, column 1: text outside a value\n",
       1},
      {{"--list", "-library", dir.path().string()},
       "",
       kHeader,
       "trelmix: " + dir.path().string() + ": " + std::strerror(EISDIR) + "\n",
       1},
  };
  for (const SourceCase& c : cases) {
    // Every case has the library's path or the dash as its third argument, and new cases must keep
    // that position for the trace to name the right source.
    SCOPED_TRACE(c.arguments[2]);
    ProgramRun result = run(c.arguments, {}, c.input);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// A version that cannot be written is no success.
TEST(PlaylistOptions, ReportTheVersionTheyCannotWrite) {
  // Calls runProgram directly because run() always captures the output. With standard output
  // closed the write fails with EBADF, and the program has to notice that instead of ending with
  // 0.
  ProgramRun result = runProgram(kProgram, ProgramSetup{{"trelmix", "--version"}, {}, StandardOutput::Closed, false});
  EXPECT_EQ(result.err, std::string("trelmix: standard output: ") + std::strerror(EBADF) + "\n");
  EXPECT_EQ(result.status, 1);
}

// A pipe is read to its end like a file.
TEST(PlaylistOptions, ReadTheLibraryFromAPipe) {
  // After the script text, sh takes the next word as $0 and the one after as $1, here the program
  // and the sample. Passing them as arguments spares any quoting of the paths inside the script.
  // The status of a pipeline is that of its last command, so the check at the end sees the
  // program's status, not that of cat.
  ProgramRun result = runProgram(
      "/bin/sh",
      ProgramSetup{{"sh", "-c", "cat \"$1\" | \"$0\" --list -library - -playlist 'Rainy Days'", kProgram, kSample},
                   {},
                   StandardOutput::Captured,
                   false});
  EXPECT_EQ(result.out, kHeader + kRainyDays);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Every playlist line of the real exports, with a count that the listing of
// the same playlist agrees with; the counts of one export as CPython's
// plistlib finds them (items whose Track ID names an entry with a text Name
// and Location).
TEST(PlaylistOptions, ListTheRealExportsPlaylists) {
  struct Export {
    const char* file;
    std::size_t playlists;  // the dictionaries of "Playlists"
    // Null where only the number of lines and their counts are checked, not the exact text.
    const char* listing = nullptr;
    bool shared = false;  // read in place from the shared test data, when it is there
    std::string err = "";
  };
  const Export exports[] = {
      {"plistjs-itunes-9.0.3-small.xml", 13},
      {"lastfm-itunes-11.1.3.xml", 10},
      {"libpytunes-itunes-12.6.xml", 11},
      {"tracklist-music-1.0.6.xml", 4,
       "(64)\t Library - 2 tracks \n(830)\t Downloaded - 2 tracks \n(901)\t Music - 2 tracks \n"
       "(1154)\t Classical Music - 0 tracks \n"},
      {"playlister-itunes-12.9.5.xml", 10, nullptr, true,
       "trelmix: 56 of the library's 57 tracks have no file on this computer; --all lists them too\n"},
  };
  for (const Export& e : exports) {
    SCOPED_TRACE(e.file);
    const std::string file = std::string(e.shared ? SHARED_TESTDATA_DIR : TESTDATA_DIR) + "/real-libraries/" + e.file;
    // Only the shared export may be absent, and it is then skipped with a note. A missing file of
    // the test's own data still fails.
    if (e.shared && !std::filesystem::exists(file)) {
      std::cout << "skipped " << file << ": no shared test data\n";
      continue;
    }
    ProgramRun result = run({"--playlists", "-library", file});
    EXPECT_EQ(result.err, e.err);
    EXPECT_EQ(result.status, 0);
    // Searching backwards from position 0 tests for a prefix. It is an assertion that stops the
    // test because the substr below would throw on output shorter than the header.
    ASSERT_EQ(result.out.rfind(kPlaylistsHeader, 0), 0u);
    if (e.listing != nullptr) {
      EXPECT_EQ(result.out, kPlaylistsHeader + e.listing);
    }
    std::istringstream out(result.out.substr(kPlaylistsHeader.size()));
    std::size_t lines = 0;
    std::map<std::string, std::size_t> tracksByPath;  // two playlists may share a path
    for (std::string text; std::getline(out, text); ++lines) {
      std::optional<PlaylistLine> line = playlistLine(text);
      // Stops the test here, as the next line dereferences the optional.
      ASSERT_TRUE(line) << text;
      // Counts are added up because selecting a path lists every playlist that has it: two
      // playlists of 3 and 2 tracks under one path make 5 lines.
      tracksByPath[line->path] += line->tracks;
    }
    // A path copied from this listing selects the same playlist (the names
    // here hold no pattern characters).
    for (const auto& [path, tracks] : tracksByPath) {
      // The listing has one line for each track after the header, hence tracks + 1; a playlist
      // with no tracks leaves the header alone, which is 1.
      ProgramRun listed = run({"--list", "-library", file, "-playlist", path});
      EXPECT_EQ(static_cast<std::size_t>(std::count(listed.out.begin(), listed.out.end(), '\n')), tracks + 1) << path;
    }
    // Checked against the number of dictionaries in the file, so a playlist that was silently left
    // out is noticed even though the remaining lines agree with their listings.
    EXPECT_EQ(lines, e.playlists);
  }
}

}  // namespace
