// -where, -sort, -limit and --all on the command line: their refusals, in
// the order of the checks, and what they do to each listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_runs.h"
#include "program_run.h"
#include "temp_directory.h"

namespace {

// Two tracks with a file, one kept in the cloud (no Location) and one
// without a name; playlist P lists 3, 2, 1 and 2 again, Q only 3.
const std::string kLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict>
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Alpha</string>
  <key>Artist</key><string>B</string><key>Rating</key><integer>100</integer><key>Play Count</key><integer>5</integer>
  <key>Genre</key><string>Rock</string><key>Location</key><string>file:///m/a.mp3</string></dict>
<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>beta</string>
  <key>Artist</key><string>a</string><key>Rating</key><integer>40</integer><key>Play Count</key><integer>12</integer>
  <key>Location</key><string>file:///m/sub/b.mp3</string></dict>
<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>Gamma</string>
  <key>Artist</key><string>a</string><key>Rating</key><integer>60</integer><key>Play Count</key><integer>1</integer></dict>
<key>4</key><dict><key>Track ID</key><integer>4</integer><key>Location</key><string>file:///m/d.mp3</string></dict>
</dict><key>Playlists</key><array>
<dict><key>Name</key><string>P</string><key>Playlist ID</key><integer>10</integer><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>3</integer></dict><dict><key>Track ID</key><integer>2</integer></dict>
  <dict><key>Track ID</key><integer>1</integer></dict><dict><key>Track ID</key><integer>2</integer></dict></array></dict>
<dict><key>Name</key><string>Q</string><key>Playlist ID</key><integer>11</integer><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>3</integer></dict></array></dict>
</array></dict></plist>
)";

// The library is the text "not a library", so a run that read it before checking the query would
// report a failed read and end with status 1, as the next test shows. Status 2 with the exact
// message proves that the refusal came first. Two rows also fix the range and position rules:
// 9223372036854775808 is one more than a signed 64-bit number holds, and "Name = (" fails at
// character 8 because positions count from 1.
TEST(QueryOptions, AreRefusedAfterEveryOtherCheckAndBeforeTheLibraryIsRead) {
  // Both rows that give -pathfrom with -pathto expect this. Name is no path, and under --playlists
  // even the key path does not count as a track path, while --list with that key accepts the pair
  // in SelectSortAndLimitEachListing.
  const std::string noPaths = "trelmix: -pathfrom and -pathto: nothing in this command reads a track path\n";
  // A row with several mistakes shows which check runs first. With "-where = -sort , --limit" the
  // missing value of --limit is reported, though the expression and the keys before it are wrong
  // too: values must be present before their contents are looked at. After that the expression is
  // checked before the keys and the keys before the count, whatever else is wrong behind them.
  expectRuns(
      "not a library",
      {
          {{"--list", "-where"}, "", "trelmix: -where needs an expression\n", 2},
          {{"--list", "--where"}, "", "trelmix: --where takes no value; write -where EXPRESSION\n", 2},
          {{"--playlists", "-sort"}, "", "trelmix: -sort needs keys\n", 2},
          {{"--list", "--sort"}, "", "trelmix: --sort takes no value; write -sort KEYS\n", 2},
          {{"--list", "-limit"}, "", "trelmix: -limit needs a count\n", 2},
          {{"--playlists", "--limit"}, "", "trelmix: --limit takes no value; write -limit COUNT\n", 2},
          // the checks that were there before come first
          {{"--list", "-where", "=", "--name"}, "", "trelmix: --name takes no value; write -name PATTERN\n", 2},
          {{"--list", "-format", "%{x", "--where"}, "", "trelmix: -format: %{ without }\n", 2},
          {{"--list", "--json", "--m3u", "-where", "="},
           "",
           "trelmix: -format, --json and --m3u cannot be combined\n",
           2},
          {{"--list", "-where", "Name = x", "-pathfrom", "/a", "-pathto", "/b"}, "", noPaths, 2},
          {{"--playlists", "-where", "path ~ x", "-pathfrom", "/a", "-pathto", "/b"}, "", noPaths, 2},
          // then the values, the expression, the keys and the count
          {{"--list", "-where", "=", "-sort", ",", "--limit"},
           "",
           "trelmix: --limit takes no value; write -limit COUNT\n",
           2},
          {{"--list", "-where", "Name = (", "-sort", ",", "-limit", "x"},
           "",
           "trelmix: -where: expected a value at character 8\n",
           2},
          {{"--list", "-sort", "Name,", "-limit", "x"}, "", "trelmix: -sort: an empty key\n", 2},
          {{"--list", "-limit", "-1"}, "", "trelmix: -limit: not a count: -1\n", 2},
          {{"--list", "-limit", "9223372036854775808"}, "", "trelmix: -limit: not a count: 9223372036854775808\n", 2},
          {{"--playlists", "-where", "\"x"}, "", "trelmix: -where: unclosed quote at character 1\n", 2},
      });
}

// The counterpart of the refusals above: a query at the edge of what is accepted has to get past
// the checks and fail only when the library is parsed.
TEST(QueryOptions, PassValidQueriesToAFailingRead) {
  TempDirectory home;
  // The file has to exist before the program starts. It can be opened but is no XML, so the
  // failure carries a position in the text instead of a complaint about the command line.
  home.write(kLibraryInHome, "not a library");
  // No -library is given, so the library is found through HOME. The count is the largest signed
  // 64-bit number with a zero in front, twenty digits in all: its limit must be judged by value
  // and not by length.
  ProgramRun result = runProgram(TRELMIX_PATH, ProgramSetup{{"trelmix", "--list", "-where", "Name", "-sort", "Name",
                                                             "-limit", "09223372036854775807", "--json"},
                                                            {"HOME=" + home.path().string()}});
  EXPECT_EQ(result.out, "");
  // Only the position is looked for, which leaves the words around it free. The whole message is
  // printed when the search fails.
  EXPECT_NE(result.err.find(": line 1, column 1: "), std::string::npos) << result.err;
  // A failed read ends with 1, while a refused command line ends with 2.
  EXPECT_EQ(result.status, 1);
}

// The query selects first, then sorts, then cuts, and works on what the older filters leave. Track
// 3 has no file and track 4 no name, so without --all only tracks 1 and 2 can appear. For "Artist,
// Name desc" with a limit of 1, artist "a" comes before "B" although its byte is larger, so case
// is folded, and desc belongs to Name alone: beta is printed.
TEST(QueryOptions, SelectSortAndLimitEachListing) {
  // The plain listing prints this even when it lists nothing, as with -limit 0. Listings made with
  // -format or --json do not have it.
  const std::string header = "Listing contents...\n";
  // Said where nothing is listed: one of the library's tracks has no file.
  const std::string noFiles =
      "trelmix: 1 of the library's 4 tracks have no file on this computer; --all lists them too\n";
  // Stars are the Rating divided by 20, so 100 gives 5 and 40 gives 2. In playlist P, 3 drops out
  // and 2, 1, 2 remain; sorted by stars and cut to two entries this gives 1 and one of the repeats
  // of 2. Rewriting turns /m/sub/b.mp3 into /n/sub/b.mp3 for the query, but the JSON keeps the
  // stored Location. Playlist Q alone brings the note about missing files, since its one track has
  // none. Rating draws no note under --playlists, as tracks have that key.
  expectRuns(
      kLibrary,
      {
          {{"--list", "-where", "Play Count > 3"}, header + "(1)\t Alpha - B \n(2)\t beta - a \n"},
          {{"--list", "-where", "Play Count > 3", "-name", "b*"}, header + "(2)\t beta - a \n"},
          {{"--list", "-sort", "Name desc"}, header + "(2)\t beta - a \n(1)\t Alpha - B \n"},
          {{"--list", "-sort", "Artist, Name desc", "-limit", "1", "-format", "%{Name}"}, "beta\n"},
          {{"--list", "-limit", "0"}, header, noFiles},
          // after -playlist, in its order and with its repeats
          {{"--list", "-playlist", "P", "-format", "%{Track ID}"}, "2\n1\n2\n"},
          {{"--list", "-playlist", "P", "-where", "stars < 5", "-format", "%{Track ID}"}, "2\n2\n"},
          {{"--list", "-playlist", "P", "-sort", "stars desc", "-limit", "2", "-format", "%{Track ID} %{stars}"},
           "1 5\n2 2\n"},
          // playlists: their own keys, path and the count of their tracks
          {{"--playlists", "-where", "Name = q"}, "Listing playlists...\n(11)\t Q - 0 tracks \n", noFiles},
          {{"--playlists", "-sort", "Playlist ID desc", "-limit", "1", "-format", "%{Name}"}, "Q\n", noFiles},
          {{"--playlists", "-where", "path = P", "--json"},
           "{\"Name\":\"P\",\"Playlist ID\":10,\"Playlist Items\":[{\"Track ID\":3},{\"Track ID\":2},{\"Track ID\":1},"
           "{\"Track ID\":2}]}\n"},
          // a path read by the query lets -pathfrom in, and is rewritten as %{path} is
          {{"--list", "-where", "path ~ /n/sub/*", "-pathfrom", "/m", "-pathto", "/n"}, header + "(2)\t beta - a \n"},
          {{"--list", "-sort", "path desc", "--json", "-pathfrom", "/m/", "-pathto", "/n", "-limit", "1"},
           "{\"Track ID\":2,\"Name\":\"beta\",\"Artist\":\"a\",\"Rating\":40,\"Play Count\":12,"
           "\"Location\":\"file:///m/sub/b.mp3\"}\n"},
          // keys that no entry has: said once each, in the order written, before any output
          {{"--list", "-where", "Plays > 1 or \"Alpha\" or plays or Plays", "-sort", "Ratings, Plays", "-limit", "1"},
           header,
           "trelmix: no entry has the key Plays\ntrelmix: no entry has the key Alpha\n"
           "trelmix: no entry has the key plays\ntrelmix: no entry has the key Ratings\n" +
               noFiles},
          {{"--playlists", "-sort", "Rating"}, "Listing playlists...\n(10)\t P - 3 tracks \n(11)\t Q - 0 tracks \n"},
          {{"--list", "-sort", "Nope", "-limit", "1", "-format", "%{Name}"},
           "Alpha\n",
           "trelmix: no entry has the key Nope\n"},
      });
}

// -now sets the moment ages count from; -limit with a unit sums times.
TEST(QueryOptions, NowAndALimitOfTime) {
  // The times are in milliseconds and the dates lie a day, a month and seven months before the
  // export's own Date, so that each query on age separates the tracks at a different place. There
  // are no playlists.
  const std::string dated = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Date</key><date>2024-01-02T00:00:00Z</date><key>Tracks</key><dict>
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Alpha</string>
  <key>Date Added</key><date>2024-01-01T12:00:00Z</date><key>Total Time</key><integer>120000</integer>
  <key>Location</key><string>file:///m/a.mp3</string></dict>
<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>beta</string>
  <key>Date Added</key><date>2023-12-01T00:00:00Z</date><key>Total Time</key><integer>200000</integer>
  <key>Location</key><string>file:///m/b.mp3</string></dict>
<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>Gamma</string>
  <key>Date Added</key><date>2023-06-01T00:00:00Z</date><key>Total Time</key><integer>100000</integer>
  <key>Location</key><string>file:///m/c.mp3</string></dict>
</dict></dict></plist>
)";
  // A limit with a unit needs tracks to add up, so --playlists and --stats refuse "1 hour" and "1
  // GB". An unknown unit such as parsecs gets the other message, "not a count".
  const std::string countOnly = "trelmix: -limit: a count only here\n";
  // Five minutes are 300000. In library order Alpha takes 120000 and beta would make it 320000, so
  // the list ends there; Gamma would still fit at 220000 but is not tried. Sorted by Total Time,
  // Gamma and Alpha make 220000 and beta no longer fits. For ages, seven months before 2024-01-02
  // is 2023-06-02, which only Gamma precedes. With -now 2023-12-02 Alpha lies in the future and
  // still counts as within the last week.
  expectRuns(
      dated,
      {
          {{"--list", "-now", "export", "-where", "Date Added in last 1 week", "-format", "%{Name}"}, "Alpha\n"},
          {{"--list", "-now", "2023-12-02", "-where", "Date Added in last 1 week", "-format", "%{Name}"},
           "Alpha\nbeta\n"},
          {{"--list", "-now", "2023-12-02T00:00:00Z", "-where", "Date Added not in last 1 week", "-format", "%{Name}"},
           "Gamma\n"},
          {{"--list", "-now", "2024-01-02", "-where", "Date Added < 7 months ago", "-format", "%{Name}"}, "Gamma\n"},
          {{"--list", "-now", "yesterday", "-format", "%{Name}"}, "", "trelmix: -now: not a date: yesterday\n", 2},
          {{"--list", "-limit", "5 minutes", "-format", "%{Name}"}, "Alpha\n"},
          {{"--list", "-sort", "Total Time", "-limit", "5 Minutes", "-format", "%{Name}"}, "Gamma\nAlpha\n"},
          {{"--list", "-limit", "5 parsecs"}, "", "trelmix: -limit: not a count: 5 parsecs\n", 2},
          {{"--playlists", "-limit", "1 hour"}, "", countOnly, 2},
          {{"--stats", "-by", "Name", "-limit", "1 GB"}, "", countOnly, 2},
          {{"--list", "--duplicates", "-by", "Album", "-limit", "4 minutes", "-format", "%{Name}"},
           "Alpha\n",
           "trelmix: no entry has the key Album\n"},
      });
  // Whether a library has a Date is known only once it is read, yet the status is 2 as for other
  // refusals. It is refused although nothing in this command asks for an age.
  expectRuns(
      kLibrary,
      {{{"--list", "-now", "export", "-format", "%{Name}"}, "", "trelmix: -now export: the library has no Date\n", 2}});
}

// Without --all a track needs both a file and a name to be listed. Here track 3, which has no
// file, and track 4, which has no name, appear as well, with empty text for what they lack.
TEST(QueryOptions, AllMakesEveryTrackEntryARecord) {
  const std::string header = "Listing contents...\n";
  // An empty -name pattern finds the track without a name, and "not path" the one without a file.
  // A playlist file needs a path for each entry, so --m3u still leaves track 3 out and says so.
  // The form "-all 0" switches the option on too: Gamma in playlist Q would otherwise be missing.
  // The last two rows show the counts changing with it, P from 3 to 4 and Q from 0 to 1.
  expectRuns(
      kLibrary,
      {
          {{"--list", "--all"}, header + "(1)\t Alpha - B \n(2)\t beta - a \n(3)\t Gamma - a \n(4)\t  - Unknown \n"},
          {{"--list", "--all", "-name", ""}, header + "(4)\t  - Unknown \n"},
          {{"--list", "--all", "-where", "not path", "-format", "%{Track ID}<%{Name}><%{path}>"}, "3<Gamma><>\n"},
          {{"--list", "--all", "-tid", "4", "-format", "<%{Name}><%{path}>"}, "<></m/d.mp3>\n"},
          {{"--list", "--all", "--m3u", "-sort", "Track ID desc"},
           "#EXTM3U\n#EXTINF:-1,Unknown - \n/m/d.mp3\n#EXTINF:-1,a - beta\n/m/sub/b.mp3\n#EXTINF:-1,B - "
           "Alpha\n/m/a.mp3\n",
           "trelmix: track 3: it has no file; left out\n"},
          {{"--list", "-all", "0", "-playlist", "Q", "-format", "%{Name}"}, "Gamma\n"},
          {{"--playlists", "--all"}, "Listing playlists...\n(10)\t P - 4 tracks \n(11)\t Q - 1 track \n"},
          {{"--playlists"}, "Listing playlists...\n(10)\t P - 3 tracks \n(11)\t Q - 0 tracks \n"},
      });
}

}  // namespace
