// --changes -since FILE on the command line: its refusals, in the order of
// the checks, and what each of its forms writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_runs.h"

namespace {

// Wraps track and playlist markup in a complete property list. The text goes in as it is, with no
// escaping: tracks must be key and dict pairs, since they land inside a dict, while playlists are
// bare dicts inside an array. Left out, the playlists make an empty array.
std::string library(const std::string& tracks, const std::string& playlists = "") {
  // The raw string opens right at the declaration because an XML declaration may stand only at the
  // very start of a document. A line break after the opening parenthesis would put a blank line
  // before it.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict>)" +
         tracks + "</dict><key>Playlists</key><array>" + playlists + "</array></dict></plist>\n";
}

// Three is removed; Five is added; One is played, re-rated, moved, loses its
// genre and gains a comment of two lines; Two is renumbered and its
// Persistent ID written in another case, and is not changed; Four has no
// Persistent ID and is matched by its Track ID. Playlist P of the old file
// lists Three, of the new one Five and Four.
const std::string kSince = library(
    R"(
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>One</string>
  <key>Artist</key><string>A</string><key>Genre</key><string>Rock</string><key>Play Count</key><integer>5</integer>
  <key>Rating</key><integer>40</integer><key>Location</key><string>file:///m/one.mp3</string>
  <key>Persistent ID</key><string>AAAA0001</string></dict>
<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>Two</string>
  <key>Artist</key><string>B</string><key>Play Count</key><integer>3</integer>
  <key>Persistent ID</key><string>AAAA0002</string></dict>
<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>Three</string>
  <key>Play Count</key><integer>7</integer><key>Persistent ID</key><string>AAAA0003</string></dict>
<key>4</key><dict><key>Track ID</key><integer>4</integer><key>Name</key><string>Four</string>
  <key>Comments</key><string>a</string><key>Play Count</key><integer>6</integer></dict>)",
    R"(<dict><key>Name</key><string>P</string><key>Playlist ID</key><integer>90</integer><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>3</integer></dict></array></dict>)");

// The order here shapes the expected output: One comes before Four, so it is listed first among
// the changed, and the keys inside One set the order of its differences. Four's Play Count is a
// real 6 against the integer 6 in the older file. That counts as a difference even though both
// print as 6, so the type must stay as written.
const std::string kLibrary = library(
    R"(
<key>12</key><dict><key>Track ID</key><integer>12</integer><key>Name</key><string>Two</string>
  <key>Artist</key><string>B</string><key>Play Count</key><integer>3</integer>
  <key>Persistent ID</key><string>aaaa0002</string></dict>
<key>11</key><dict><key>Track ID</key><integer>11</integer><key>Name</key><string>One</string>
  <key>Artist</key><string>A</string><key>Play Count</key><integer>9</integer><key>Rating</key><integer>60</integer>
  <key>Location</key><string>file:///m/moved/one.mp3</string><key>Comments</key><string>line
break</string><key>Persistent ID</key><string>AAAA0001</string></dict>
<key>15</key><dict><key>Track ID</key><integer>15</integer><key>Name</key><string>Five</string>
  <key>Play Count</key><integer>2</integer><key>Persistent ID</key><string>AAAA0005</string></dict>
<key>4</key><dict><key>Track ID</key><integer>4</integer><key>Name</key><string>Four</string>
  <key>Comments</key><string>b</string><key>Play Count</key><real>6</real></dict>)",
    R"(<dict><key>Name</key><string>P</string><key>Playlist ID</key><integer>90</integer><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>15</integer></dict><dict><key>Track ID</key><integer>4</integer></dict>
  </array></dict>)");

// The library in the home, and the earlier export beside it.
struct ComparedHome {
  // Must stay the first member: members are initialized in the order they are declared, and the
  // initializer of the next one already writes into this directory.
  TempDirectory home;
  // Holds the path of the written file, which the tests pass to -since and expect back in the
  // header line.
  std::string since = home.write("since.xml", kSince);
  // Runs after both members are ready. The library goes where the program finds it by itself, so
  // most rows need no -library option.
  ComparedHome() { home.write(kLibraryInHome, kLibrary); }
};

// A row holds the arguments, the expected standard output, the expected standard error and the
// exit status. Many rows break several rules at once and expect only the message of the earliest
// check, which is what pins the order. For instance, --changes --list -limit x also combines two
// commands and lacks -since, yet only the bad limit is reported. Moving a check in the program
// therefore shows up here as a different message.
TEST(ChangesOptions, AreRefusedInTheOrderOfTheChecks) {
  ComparedHome files;
  const std::string& since = files.since;
  const std::string combined = "trelmix: --changes cannot be combined with another command\n";
  const std::string forms = "trelmix: --changes writes lines, --json or -csv\n";
  // Expected when path options come with a comparison that uses no path: the plain listing shows
  // the Location URL instead. Naming path in -keys or in -where makes the same options acceptable,
  // as the listing test below does.
  const std::string noPaths = "trelmix: -pathfrom and -pathto: nothing in this command reads a track path\n";
  // Status 2 marks a command line that is refused. The row with "Name," and two dashes for
  // standard input has two faults, and the empty key is reported first; the row after it drops
  // -keys so that the clash over standard input can surface.
  expectRunsIn(
      files.home,
      {
          // the checks of every command come first
          {{"--changes", "-where", "(", "-since"}, "", "trelmix: -where: expected a key at character 2\n", 2},
          {{"--changes", "--list", "-limit", "x"}, "", "trelmix: -limit: not a count: x\n", 2},
          // -limit counts tracks of both files; --live is no option of --changes
          {{"--changes", "-since", since, "-limit", "5 minutes"}, "", "trelmix: -limit: a count only here\n", 2},
          {{"--changes", "-since", since, "--live", "-limit", "1 MB"},
           "",
           "trelmix: --live does not apply to --changes; ignored\ntrelmix: -limit: a count only here\n",
           2},
          {{"--changes", "--json", "--m3u"}, "", "trelmix: -format, --json and --m3u cannot be combined\n", 2},
          {{"--changes", "-since", since, "-csv", "Name", "--json"},
           "",
           "trelmix: -format, --json, --m3u, -csv, --plist and -m3udir cannot be combined\n",
           2},
          {{"--changes", "-since", since, "-pathfrom", "/m", "-pathto", "/n"}, "", noPaths, 2},
          {{"--changes", "-by", "Name", "-since", since}, "", "trelmix: -by goes with --stats or --duplicates\n", 2},
          // then -since and -keys without a value
          {{"--changes", "--list", "-since"}, "", "trelmix: -since needs a file\n", 2},
          {{"--changes", "--since"}, "", "trelmix: --since takes no value; write -since FILE\n", 2},
          {{"--changes", "-format", "x", "-keys"}, "", "trelmix: -keys needs keys\n", 2},
          {{"--playlists", "-since"}, "", "trelmix: -since needs a file\n", 2},
          // then the other commands
          {{"--changes", "--list", "-format", "x"}, "", combined, 2},
          {{"--changes", "--stats", "-since", since}, "", combined, 2},
          {{"--playlists", "--changes", "-since", since}, "", combined, 2},
          {{"--changes", "--duplicates", "-by", "Name", "-since", since}, "", combined, 2},
          {{"--changes", "--missing", "-since", since}, "", combined, 2},
          // then -since itself, and where it does not apply
          {{"--changes", "-format", "x", "-keys", ","}, "", "trelmix: --changes needs -since FILE\n", 2},
          {{"--list", "-since", since}, "", "trelmix: -since goes with --changes\n", 2},
          {{"--stats", "-keys", "Name"}, "", "trelmix: -keys goes with --changes\n", 2},
          // then the forms, the keys and standard input
          {{"--changes", "-since", since, "-format", "x", "-keys", ","}, "", forms, 2},
          {{"--changes", "-since", since, "--m3u"}, "", forms, 2},
          {{"--changes", "-since", since, "-m3udir", "/nonexistent"}, "", forms, 2},
          {{"--changes", "-since", since, "--plist"}, "", forms, 2},
          {{"--changes", "-since", "-", "-library", "-", "-keys", "Name,"}, "", "trelmix: -keys: an empty key\n", 2},
          {{"--changes", "-since", "-", "-library", "-"},
           "",
           "trelmix: -since and -library cannot both read standard input\n",
           2},
          // a command that is not asked for runs nothing
          {{"-changes", "0", "-since", since}, "", kNothingToDo},
      });
}

// An unreadable file ends with status 1, unlike the 2 of a refused command line. In the second row
// neither file exists, and only the library's message is expected, so the older file must not be
// reported as well.
TEST(ChangesOptions, SayWhichFileCouldNotBeReadTheLibraryFirst) {
  ComparedHome files;
  // Nothing is ever written under this name. The second row adds a "2" to it for the library, so
  // that the message tells which of the two files was tried.
  const std::string missing = (files.home.path() / "missing.xml").string();
  const std::string notThere = ": No such file or directory\n";
  expectRunsIn(
      files.home,
      {
          {{"--changes", "-since", missing}, "", "trelmix: " + missing + notThere, 1},
          {{"--changes", "-since", missing, "-library", missing + "2"}, "", "trelmix: " + missing + "2" + notThere, 1},
      });
}

// Without -sort, removed tracks come first, then added, then changed, marked -, + and ~. A removed
// track shows its old Track ID and a changed one its new: One appears as 11, not 1. The new number
// is not itself listed as a difference, and Two, which differs only in its number and the case of
// its Persistent ID, must not appear at all.
TEST(ChangesOptions, ListTheTracksRemovedAddedAndChanged) {
  ComparedHome files;
  const std::string& since = files.since;
  const std::string header = "Changes since " + since + ": ";
  // Differences follow the key order of the new entry, and a key found only in the old one, here
  // Genre, comes last. Play Count also gets its growth, 9 - 5 = +4, while Rating gets none. The
  // line break in the comment is printed as a space so that a difference stays on one line.
  const std::string one =
      "~ (11)\t One - A \n"
      "\tPlay Count: 5 \u2192 9 (+4)\n"
      "\tRating: 40 \u2192 60\n"
      "\tLocation: file:///m/one.mp3 \u2192 file:///m/moved/one.mp3\n"
      "\tComments: (none) \u2192 line break\n"
      "\tGenre: Rock \u2192 (none)\n";
  // A count that is no integer: neither plays nor a reset.
  const std::string four = "~ (4)\t Four - Unknown \n\tComments: a \u2192 b\n\tPlay Count: 6 \u2192 6\n";
  // In the filter on plays, One has 9 - 5 = 4 and the added Five its whole 2, while Three and Four
  // have 0 and drop out. With -keys, only the named keys are compared, in the order given, so a
  // track that differs elsewhere is no longer changed. Stars are the rating divided by 20: 40 and
  // 60 give 2 and 3. In that same row, mapping /m/moved to /m turns the new path into /m/one.mp3,
  // equal to the old one, so no path difference is printed.
  expectRunsIn(
      files.home,
      {
          {{"--changes", "-since", since, "--all"},
           header + "1 added, 1 removed, 2 changed\n- (3)\t Three - Unknown \n+ (15)\t Five - Unknown \n" + one + four},
          // the counts are those before -limit
          {{"--changes", "-since", since, "-limit", "3"},
           header + "1 added, 1 removed, 2 changed\n- (3)\t Three - Unknown \n+ (15)\t Five - Unknown \n" + one},
          {{"--changes", "-since", since, "-where", "plays > 0", "-sort", "plays"},
           header + "1 added, 0 removed, 1 changed\n+ (15)\t Five - Unknown \n" + one},
          {{"--changes", "-since", since, "-where", "change = \"changed\"", "-sort", "Name desc"},
           header + "0 added, 0 removed, 2 changed\n" + one + four},
          // each side's filters on each side's entry and playlists
          {{"--changes", "-since", since, "-playlist", "P"},
           header + "1 added, 1 removed, 1 changed\n- (3)\t Three - Unknown \n+ (15)\t Five - Unknown \n" + four},
          {{"--changes", "-since", since, "-name", "T*"},
           header + "0 added, 1 removed, 0 changed\n- (3)\t Three - Unknown \n"},
          {{"--changes", "-since", since, "-keys", "rating, playcount, Artist"},
           header + "1 added, 1 removed, 2 changed\n- (3)\t Three - Unknown \n+ (15)\t Five - Unknown \n"
                    "~ (11)\t One - A \n\tRating: 40 \u2192 60\n\tPlay Count: 5 \u2192 9 (+4)\n"
                    "~ (4)\t Four - Unknown \n\tPlay Count: 6 \u2192 6\n"},
          {{"--changes", "-since", since, "-keys", "stars, path", "-pathfrom", "/m/moved", "-pathto", "/m", "-name",
            "One"},
           header + "0 added, 0 removed, 1 changed\n~ (11)\t One - A \n\tstars: 2 \u2192 3\n"},
          // -pathfrom is said after the changes when no listed entry's path
          // matched, the old entry of a changed track as well
          {{"--changes", "-since", since, "-keys", "path", "-pathfrom", "/x", "-pathto", "/y"},
           header + "1 added, 1 removed, 1 changed\n- (3)\t Three - Unknown \n+ (15)\t Five - Unknown \n"
                    "~ (11)\t One - A \n\tpath: /m/one.mp3 \u2192 /m/moved/one.mp3\n",
           "trelmix: -pathfrom matched no track's path; the first is /m/moved/one.mp3\n"},
          {{"--changes", "-since", since, "-keys", "path", "-pathfrom", "/m/one.mp3", "-pathto", "/n"},
           header + "1 added, 1 removed, 1 changed\n- (3)\t Three - Unknown \n+ (15)\t Five - Unknown \n"
                    "~ (11)\t One - A \n\tpath: /n \u2192 /m/moved/one.mp3\n"},
          {{"--changes", "-since", since, "-csv", "Name", "-where", "path ~ \"*\"", "-pathfrom", "/x", "-pathto", "/y"},
           "Change,Name,Name before\r\nchanged,One,One\r\n",
           "trelmix: -pathfrom matched no track's path; the first is /m/moved/one.mp3\n"},
          {{"--changes", "-since", since, "-keys", "path, Year", "-name", "O*"},
           header + "0 added, 0 removed, 1 changed\n~ (11)\t One - A \n\tpath: /m/one.mp3 \u2192 /m/moved/one.mp3\n",
           "trelmix: no entry has the key Year\n"},
      });
}

// Checks the two machine-readable forms, which share the order of the listing: removed, added,
// changed.
TEST(ChangesOptions, WriteJsonAndCsv) {
  ComparedHome files;
  const std::string& since = files.since;
  // In JSON, "before" and "after" carry just the keys that differ, with null for a key that side
  // lacks, and the line break is kept as an escape. In CSV, a stored key gets a second column for
  // its old value, but the computed change and plays do not. A removed track fills both columns
  // with its old value, and an added one leaves the second empty. Rows end in CRLF, while the
  // break inside the quoted comment stays a plain line feed.
  expectRunsIn(
      files.home,
      {
          {{"--changes", "-since", since, "--json", "-where", "Name = One or Name = Three"},
           "{\"change\":\"removed\",\"track\":{\"Track ID\":3,\"Name\":\"Three\",\"Play Count\":7,"
           "\"Persistent ID\":\"AAAA0003\"}}\n"
           "{\"change\":\"changed\",\"track\":{\"Track ID\":11,\"Name\":\"One\",\"Artist\":\"A\",\"Play Count\":9,"
           "\"Rating\":60,\"Location\":\"file:///m/moved/one.mp3\",\"Comments\":\"line\\nbreak\","
           "\"Persistent ID\":\"AAAA0001\"},"
           "\"before\":{\"Play Count\":5,\"Rating\":40,\"Location\":\"file:///m/one.mp3\",\"Comments\":null,"
           "\"Genre\":\"Rock\"},"
           "\"after\":{\"Play Count\":9,\"Rating\":60,\"Location\":\"file:///m/moved/one.mp3\","
           "\"Comments\":\"line\\nbreak\",\"Genre\":null}}\n"},
          {{"--changes", "-since", since, "-csv", "Name, change, Play Count, plays, Comments"},
           "Change,Name,Name before,change,Play Count,Play Count before,plays,Comments,Comments before\r\n"
           "removed,Three,Three,removed,7,7,0,,\r\n"
           "added,Five,,added,2,,2,,\r\n"
           "changed,One,One,changed,9,5,4,\"line\nbreak\",\r\n"
           "changed,Four,Four,changed,6,6,0,b,a\r\n"},
      });
}

// An ID found on two tracks cannot say which one to compare, so those tracks are dropped with a
// message instead of being matched by chance.
TEST(ChangesOptions, LeaveOutAnIdOnTwoTracks) {
  TempDirectory home;
  // ABC and abc clash because case is ignored in Persistent IDs. Z and W have none, so they go by
  // Track ID, and they clash through the Track ID inside the entry: the dict keys around them, 3
  // and 4, differ.
  const std::string twice = R"(
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>X</string>
  <key>Persistent ID</key><string>ABC</string></dict>
<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>Y</string>
  <key>Persistent ID</key><string>abc</string></dict>
<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>Z</string></dict>
<key>4</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>W</string></dict>)";
  // The path is kept because the messages name the file in which the ID was found twice.
  const std::string libraryFile = home.write(kLibraryInHome, library(twice));
  // Here X and Z stand once each. If the IDs were left out of the library alone, both would be
  // reported as removed; the expected zeros show that they are left out on both sides.
  const std::string since = home.write("since.xml", library(R"(
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>X</string>
  <key>Persistent ID</key><string>ABC</string></dict>
<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>Z</string></dict>)"));
  expectRunsIn(home, {
                         {{"--changes", "-since", since},
                          "Changes since " + since + ": 0 added, 0 removed, 0 changed\n",
                          "trelmix: " + libraryFile + ": Persistent ID ABC is on two tracks; left out\n" +
                              "trelmix: " + libraryFile + ": Track ID 3 is on two tracks; left out\n"},
                     });
  // OLDFILE from standard input.
  ProgramRun run = runWithLibrary(home, {"--changes", "-since", "-", "-library", since}, library(twice));
  // The files have changed places, so the repeated IDs now stand in the older one. The zeros must
  // hold this way round too, or X and Z would count as added. The header and messages say
  // "standard input" where a path would stand.
  EXPECT_EQ(run.out, "Changes since standard input: 0 added, 0 removed, 0 changed\n");
  EXPECT_EQ(run.err,
            "trelmix: standard input: Persistent ID ABC is on two tracks; left out\n"
            "trelmix: standard input: Track ID 3 is on two tracks; left out\n");
}

// A track entry of Track ID `id`, named T`name`, with `persistentID` and
// `plays`.
std::string entry(int id, int name, const std::string& persistentID, int plays) {
  // One number serves as both the dict key and the Track ID. The name has a number of its own, so
  // a track can be renumbered between the files without its Name becoming a difference.
  const std::string number = std::to_string(id);
  // The Persistent ID is inserted unescaped, so callers must pass text without XML special
  // characters.
  return "<key>" + number + "</key><dict><key>Track ID</key><integer>" + number + "</integer><key>Name</key><string>T" +
         std::to_string(name) + "</string><key>Play Count</key><integer>" + std::to_string(plays) +
         "</integer><key>Persistent ID</key><string>" + persistentID + "</string></dict>\n";
}

// Libraries large enough to be compared in slices, and their changes
// written in batches, on several threads: the tracks of each kind keep their
// files' order across both.
TEST(ChangesOptions, KeepTheOrderOfLargeLibraries) {
  // Also spaces out the Track IDs: the library uses 0 to 19999, the matched older entries 20000 to
  // 39999, and the removed ones start at 60000. No Track ID is shared, so matches can come only
  // from the Persistent IDs.
  constexpr int kTracks = 20000;
  // The two files and the three expected listings grow in the same loop, so the listings have the
  // files' order by construction.
  std::string now, before, removed, added, changed;
  // Pads the number to eight digits, so 42 with P gives P00000042. A number of more than eight
  // digits would make the subtraction wrap around; the largest used here has five.
  auto id = [](char letter, int i) {
    std::string text = std::to_string(i);
    return letter + std::string(8 - text.size(), '0') + text;
  };
  // The library writes its IDs with P and the older file with p, so every match also depends on
  // ignoring case. The Q entries exist only in the older file.
  for (int i = 0; i < kTracks; ++i) {
    const std::string number = std::to_string(i);
    now += entry(i, i, id('P', i), i);
    // True for 1, 51, 101 and so on, 400 tracks in all. These are odd, so they never fall among
    // the even ones expected as changed, which need an older entry to differ from.
    if (i % 50 == 1) {
      added += "+ (" + number + ")\t T" + number + " - Unknown \n";
    } else {
      // Renumbered, and every other played once more since.
      before += entry(kTracks + i, i, id('p', i), i % 2 == 0 ? i - 1 : i);
    }
    // The older count is one lower for even numbers, which makes 10000 changes. Track 0 goes from
    // -1 to 0: a negative count is still an integer and gets its (+1).
    if (i % 2 == 0) {
      changed += "~ (" + number + ")\t T" + number + " - Unknown \n\tPlay Count: " + std::to_string(i - 1) +
                 " \u2192 " + number + " (+1)\n";
    }
    // True for 2, 102, 202 and so on, 200 in all. The removed entries are scattered through the
    // older file rather than gathered at its end, so their order is tested across the whole of it.
    if (i % 100 == 2) {
      before += entry(3 * kTracks + i, 3 * kTracks + i, id('Q', i), 1);
      removed += "- (" + std::to_string(3 * kTracks + i) + ")\t T" + std::to_string(3 * kTracks + i) + " - Unknown \n";
    }
  }
  TempDirectory home;
  home.write(kLibraryInHome, library(now));
  const std::string since = home.write("since.xml", library(before));
  // The whole output is compared as one text, so a single track out of place fails the test,
  // whichever thread handled it.
  expectRunsIn(home,
               {{{"--changes", "-since", since},
                 "Changes since " + since + ": 400 added, 200 removed, 10000 changed\n" + removed + added + changed}});
}

// Every Persistent ID alike but for its letters' case is one ID: it stands
// on every track of both files, which are all left out, in one step each.
TEST(ChangesOptions, ReadPersistentIDsAlikeButForCaseAsOne) {
  std::string tracks;
  // Fifteen letters in two cases allow 2^15 = 32768 spellings, so 20000 tracks get one each
  // without repeats. A count above 32768 would begin to repeat them.
  for (int i = 0; i < 20000; ++i) {
    std::string persistentID = "abcdefghijklmno";
    for (int bit = 0; bit < 15; ++bit) {
      // Bit k of the track's number decides the case of letter k: track 5, with bits 0 and 2 set,
      // gets AbCdefghijklmno.
      if ((i >> bit) & 1) persistentID[bit] = static_cast<char>(persistentID[bit] - 'a' + 'A');
    }
    // The Track IDs and names all differ, so the Persistent ID is the only thing these tracks
    // share.
    tracks += entry(i, i, persistentID, 1);
  }
  TempDirectory home;
  const std::string libraryFile = home.write(kLibraryInHome, library(tracks));
  const std::string since = home.write("since.xml", library(tracks));
  // One message per file is expected, not one per track, although 20000 tracks carry the ID. It
  // shows the all-lowercase spelling, which is that of track 0, the first in the file.
  expectRunsIn(home, {{{"--changes", "-since", since},
                       "Changes since " + since + ": 0 added, 0 removed, 0 changed\n",
                       "trelmix: " + libraryFile + ": Persistent ID abcdefghijklmno is on two tracks; left out\n" +
                           "trelmix: " + since + ": Persistent ID abcdefghijklmno is on two tracks; left out\n"}});
}

}  // namespace
