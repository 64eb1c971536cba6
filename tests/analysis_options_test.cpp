// --stats, -by, --duplicates and --missing on the command line: their
// refusals, in the order of the checks, and what they give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "expected_runs.h"
#include "one_core.h"

namespace {

// Odd values among the figures: a negative time, a size that is text, two
// play counts that add up past 2^63. Tracks 1 and 3 share a name and an
// artist in another case; 4 is a stream; 7 has no file. Playlist P lists 2,
// 1 and 2 again.
const std::string kLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict>
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Alpha</string>
  <key>Artist</key><string>B</string><key>Genre</key><string>Rock</string><key>Album</key><string>One</string>
  <key>Total Time</key><integer>61000</integer><key>Size</key><integer>1048576</integer>
  <key>Play Count</key><integer>5</integer><key>Location</key><string>file:///m/a.mp3</string></dict>
<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>beta</string>
  <key>Artist</key><string>a</string><key>Genre</key><string>rock</string><key>Album</key><string>Two</string>
  <key>Album Artist</key><string>V</string><key>Total Time</key><integer>120500</integer>
  <key>Size</key><integer>2048</integer><key>Play Count</key><integer>12</integer>
  <key>Location</key><string>file:///m/sub/b.mp3</string></dict>
<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>alpha</string>
  <key>Artist</key><string>b</string><key>Genre</key><string>Jazz</string><key>Total Time</key><integer>-5</integer>
  <key>Size</key><string>100</string><key>Play Count</key><integer>9223372036854775807</integer>
  <key>Location</key><string>file:///m/c.mp3</string></dict>
<key>4</key><dict><key>Track ID</key><integer>4</integer><key>Name</key><string>Gamma</string>
  <key>Artist</key><string>a</string><key>Album</key><string>Two</string><key>Album Artist</key><string>v</string>
  <key>Play Count</key><integer>9223372036854775807</integer>
  <key>Location</key><string>http://radio.example/stream</string></dict>
<key>5</key><dict><key>Track ID</key><integer>5</integer><key>Name</key><string>Alpha</string>
  <key>Location</key><string>file://localhost/m/missing%20one.mp3</string></dict>
<key>6</key><dict><key>Track ID</key><integer>6</integer><key>Name</key><string>Loop</string>
  <key>Location</key><string>file:///m/loop.mp3</string></dict>
<key>7</key><dict><key>Track ID</key><integer>7</integer><key>Name</key><string>Cloud</string></dict>
</dict><key>Playlists</key><array>
<dict><key>Name</key><string>P</string><key>Playlist ID</key><integer>10</integer><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>2</integer></dict><dict><key>Track ID</key><integer>1</integer></dict>
  <dict><key>Track ID</key><integer>2</integer></dict></array></dict>
</array></dict></plist>
)";

// The library text is no library at all, so a run that got as far as reading it could not give
// these messages. Many rows hold several faults at once and expect only the first to be named,
// which pins the order of the checks: `--stats -sort Name -format %{Name} -by ,` has three, and
// -sort is the one refused. Moving a check in the program therefore shows up here even when its
// message stays the same.
TEST(AnalysisOptions, AreRefusedAfterTheQueryAndBeforeTheLibraryIsRead) {
  // Shared by rows that reach the same refusal by different ways. For `--list -by path` with
  // -pathfrom it comes before the complaint that -by goes with --stats or --duplicates, so the
  // check of paths must run ahead of the check of commands.
  const std::string noPaths = "trelmix: -pathfrom and -pathto: nothing in this command reads a track path\n";
  const std::string statsAlone = "trelmix: --stats cannot be combined with --list or --playlists\n";
  const std::string statsForms = "trelmix: --stats writes a table or --json\n";
  // A row gives the arguments, the standard output, the standard error and the exit status, in
  // that order; members left off at the end keep their defaults. A refusal expects an empty output
  // and status 2.
  expectRuns(
      "not a library",
      {
          {{"--stats", "-by"}, "", "trelmix: -by needs keys\n", 2},
          {{"--list", "--duplicates", "--by"}, "", "trelmix: --by takes no value; write -by KEYS\n", 2},
          {{"--playlists", "-by"}, "", "trelmix: -by needs keys\n", 2},
          // the checks of the query come first
          {{"--stats", "-where", "(", "-by"}, "", "trelmix: -where: expected a key at character 2\n", 2},
          {{"--stats", "-limit", "x", "-by", ","}, "", "trelmix: -limit: not a count: x\n", 2},
          {{"--stats", "--json", "--m3u"}, "", "trelmix: -format, --json and --m3u cannot be combined\n", 2},
          {{"--stats", "-pathfrom", "/m", "-pathto", "/n"}, "", noPaths, 2},
          {{"--stats", "-by", "Genre", "-pathfrom", "/m", "-pathto", "/n"}, "", noPaths, 2},
          {{"--list", "--duplicates", "--json", "-pathfrom", "/m", "-pathto", "/n"}, "", noPaths, 2},
          {{"--list", "-by", "path", "-pathfrom", "/m", "-pathto", "/n"}, "", noPaths, 2},
          // then -by without a value, the commands, -by where it does not
          // apply, what --stats does not take, and the keys
          {{"--stats", "--list", "-by"}, "", "trelmix: -by needs keys\n", 2},
          {{"--stats", "--list"}, "", statsAlone, 2},
          {{"--playlists", "--stats", "--duplicates"}, "", statsAlone, 2},
          {{"--list", "--playlists", "--stats"}, "", "trelmix: --list and --playlists cannot be combined\n", 2},
          {{"--playlists", "--duplicates", "--missing"}, "", "trelmix: --duplicates lists tracks only\n", 2},
          {{"--stats", "--missing", "-by", ","}, "", "trelmix: --missing lists tracks only\n", 2},
          {{"--list", "-by", ","}, "", "trelmix: -by goes with --stats or --duplicates\n", 2},
          {{"--playlists", "-by", "Name"}, "", "trelmix: -by goes with --stats or --duplicates\n", 2},
          {{"--list", "--missing", "-by", "Name"}, "", "trelmix: -by goes with --stats or --duplicates\n", 2},
          {{"--stats", "-sort", "Name", "-format", "%{Name}", "-by", ","},
           "",
           "trelmix: -sort does not apply to --stats\n",
           2},
          {{"--stats", "-format", "%{Name}", "-by", ","}, "", statsForms, 2},
          {{"--stats", "--m3u"}, "", statsForms, 2},
          {{"--stats", "-by", "Genre,"}, "", "trelmix: -by: an empty key\n", 2},
          {{"--list", "--duplicates", "-by", "\"Name\" desc"}, "", "trelmix: -by: \"desc\" after a quoted key\n", 2},
          // a command that is not asked for runs nothing
          {{"-stats", "0", "--duplicates", "-by", "Name"}, "", kNothingToDo},
      });
}

// `length` counts characters, not bytes: the block takes three bytes in UTF-8, so bar(10) is 30
// bytes long, and the string constructor that repeats a single char could not build it. A length
// of 0 gives an empty string.
std::string bar(std::size_t length) {
  std::string blocks;
  for (std::size_t i = 0; i < length; ++i) blocks += "\u2588";
  return blocks;
}

// Covers the totals, the groups of -by as a table and as JSON, and the diagnostics that go with
// them. Track 7 has no file, so it counts only in the row with --all; the other rows that read the
// whole library start from six tracks.
TEST(AnalysisOptions, StatsSumTheListedTracks) {
  // Worked from kLibrary: the times are 61000 + 120500 = 181500 ms, shown as 0:03:01, with the
  // negative time adding nothing; the sizes are 1048576 + 2048 = 1050624, with the text size left
  // out. The plays are 5 + 12 + 2 * 9223372036854775807, which passes 2^64 as well, so a 64-bit
  // sum would wrap. B and b are one artist, Rock and rock one genre.
  const std::string all =
      "Tracks: 6\nTotal time: 0:03:01\nTotal size: 1.0 MiB\nArtists: 2\nAlbums: 2\nGenres: 2\n"
      "Plays: 18446744073709551631\n";
  // Groups stand by falling number of tracks, and a bar is scaled to the largest group: with 3, 2
  // and 1 tracks the bars are 30, 20 and 10 blocks, with 2 and 1 they are 30 and 15. A group shows
  // the spelling of its first track, hence Rock for tracks 1 and 2, while the heading and the JSON
  // key keep the spelling given to -by. -limit cuts groups but leaves the plain totals alone, so
  // `-limit 1` still expects `all`.
  expectRuns(
      kLibrary,
      {
          {{"--stats"}, all},
          {{"-stats", "1", "-limit", "1"}, all},
          {{"--stats", "--json"},
           "{\"Tracks\":6,\"Total Time\":181500,\"Size\":1050624,\"Artists\":2,\"Albums\":2,\"Genres\":2,"
           "\"Play Count\":18446744073709551631}\n"},
          {{"--stats", "--all", "-where", "not Genre"},
           "Tracks: 4\nTotal time: 0:00:00\nTotal size: 0 B\nArtists: 1\nAlbums: 1\nGenres: 0\n"
           "Plays: 9223372036854775807\n"},
          // a track a playlist lists twice counts twice
          {{"--stats", "-playlist", "P", "--json", "-name", "?eta"},
           "{\"Tracks\":2,\"Total Time\":241000,\"Size\":4096,\"Artists\":1,\"Albums\":1,\"Genres\":1,"
           "\"Play Count\":24}\n"},
          {{"--stats", "-by", "Genre"},
           "Genre   Tracks     Time     Size                Plays\n"
           "(none)       3  0:00:00      0 B  9223372036854775807  " +
               bar(30) +
               "\n"
               "Rock         2  0:03:01  1.0 MiB                   17  " +
               bar(20) +
               "\n"
               "Jazz         1  0:00:00      0 B  9223372036854775807  " +
               bar(10) + "\n"},
          {{"--stats", "-by", "genre", "--json", "-limit", "2"},
           "{\"genre\":null,\"Tracks\":3,\"Total Time\":0,\"Size\":0,\"Play Count\":9223372036854775807}\n"
           "{\"genre\":\"Rock\",\"Tracks\":2,\"Total Time\":181500,\"Size\":1050624,\"Play Count\":17}\n"},
          {{"--stats", "-by", " Artist ,\"Album\"", "-limit", "3"},
           "Artist  Album   Tracks     Time     Size                Plays\n"
           "a       Two          2  0:02:00  2.0 KiB  9223372036854775819  " +
               bar(30) +
               "\n"
               "(none)  (none)       2  0:00:00      0 B                    0  " +
               bar(30) +
               "\n"
               "B       One          1  0:01:01  1.0 MiB                    5  " +
               bar(15) + "\n"},
          {{"--stats", "-by", "stars, path", "-pathfrom", "/m/sub", "-pathto", "/n", "-where", "Size > 1024", "--json"},
           "{\"stars\":null,\"path\":\"/m/a.mp3\",\"Tracks\":1,\"Total Time\":61000,\"Size\":1048576,\"Play "
           "Count\":5}\n"
           "{\"stars\":null,\"path\":\"/n/b.mp3\",\"Tracks\":1,\"Total Time\":120500,\"Size\":2048,\"Play "
           "Count\":12}\n"},
          // keys that no entry has, each once: -where's first
          {{"--stats", "-by", "Nope, Genre, Zip", "-where", "Nope or Zap"},
           "Nope  Genre  Zip  Tracks  Time  Size  Plays\n",
           "trelmix: no entry has the key Nope\ntrelmix: no entry has the key Zap\ntrelmix: no entry has the key "
           "Zip\ntrelmix: 1 of the library's 7 tracks have no file on this computer; --all lists them too\n"},
          {{"--stats", "-library", "/nonexistent/library.xml"},
           "",
           "trelmix: /nonexistent/library.xml: No such file or directory\n",
           1},
          // an empty name is still the file the diagnostic names
          {{"--list", "-library", ""}, "Listing contents...\n", "trelmix: : No such file or directory\n", 1},
      });
}

// The expected outputs are the same three lines put together in different orders, so a failing row
// points at the order rather than at the figures.
TEST(AnalysisOptions, SortOrdersTheGroupsOfStatsByTheirColumns) {
  const std::string jazz =
      "{\"Genre\":\"Jazz\",\"Tracks\":1,\"Total Time\":0,\"Size\":0,\"Play Count\":9223372036854775807}\n";
  const std::string rock =
      "{\"Genre\":\"Rock\",\"Tracks\":2,\"Total Time\":181500,\"Size\":1050624,\"Play Count\":17}\n";
  // Tracks 4, 5 and 6 have no genre. Their plays come from track 4 alone and equal those of the
  // Jazz group, a tie that the `Plays desc` row relies on: this group goes first there because it
  // has three tracks against one.
  const std::string none =
      "{\"Genre\":null,\"Tracks\":3,\"Total Time\":0,\"Size\":0,\"Play Count\":9223372036854775807}\n";
  // Puts the common words in front of a row's own. `more` is taken by value because it is changed
  // and handed back.
  auto stats = [](std::vector<std::string> more) {
    more.insert(more.begin(), {"--stats", "-by", "Genre", "--json"});
    return more;
  };
  // With `Time desc, Tracks`, Rock leads with 181500, and the two groups at 0 are parted by the
  // second key, 1 track before 3. The columns are named as in the table, so `Total Time`, which is
  // the JSON name, is refused and the message lists what can be used. The refusal of `(` carries
  // the wording that SortKeys::parse gives for a word with a character no bare key may hold.
  expectRuns(kLibrary,
             {
                 // texts by their folded form, the group without the key last either way
                 {stats({"-sort", "genre"}), jazz + rock + none},
                 {stats({"-sort", "GENRE desc"}), rock + jazz + none},
                 // figures by value, ties in the order of most tracks
                 {stats({"-sort", "Plays desc"}), none + jazz + rock},
                 {stats({"-sort", "Time desc, Tracks"}), rock + jazz + none},
                 // -limit counts after
                 {stats({"-sort", "tracks asc", "-limit", "2"}), jazz + rock},
                 // a key as -by wrote it, spaces ignored
                 {{"--stats", "-by", "Album Artist", "-sort", "albumartist desc", "--json"},
                  "{\"Album Artist\":\"V\",\"Tracks\":2,\"Total Time\":120500,\"Size\":2048,\"Play "
                  "Count\":9223372036854775819}\n"
                  "{\"Album Artist\":null,\"Tracks\":4,\"Total Time\":61000,\"Size\":1048576,\"Play "
                  "Count\":9223372036854775812}\n"},
                 {{"--stats", "-by", "Artist, Genre", "-sort", "Total Time"},
                  "",
                  "trelmix: -sort: no column Total Time; the columns are Artist, Genre, Tracks, Time, Size, Plays\n",
                  2},
                 {stats({"-sort", "("}), "", "trelmix: -sort: \"(\" is no bare key; quote the key\n", 2},
             });
}

// Without -by the keys are the name and the artist, compared without regard to case, so only
// tracks 1 and 3 match. Tracks that lack a key match each other on it: by artist, 5 and 6 form a
// group, and by a key nobody has, every track that -where lets through does.
TEST(AnalysisOptions, DuplicatesShareTheirKeysWithAnotherListedTrack) {
  const std::string header = "Listing contents...\n";
  // Sorted by falling track ID, the artists' groups are {6, 5}, {4, 2} and {3, 1}, and each is
  // written whole where its first track stood, which gives 6 5 4 2 3 1. -limit counts tracks and
  // may cut a group: 3 leaves 6 5 4. Naming Album twice groups as naming it once would. In the M3U
  // rows 120500 ms becomes 120, and a missing or negative time becomes -1.
  expectRuns(
      kLibrary,
      {
          {{"--list", "--duplicates"}, header + "(1)\t Alpha - B \n(3)\t alpha - b \n"},
          {{"--list", "-duplicates", "0", "-by", "Name", "-format", "%{Track ID}"}, "1\n3\n5\n"},
          // groups in the order of their first track after -sort; -limit after them
          {{"--list", "--duplicates", "-by", "Artist", "-sort", "Track ID desc", "-format", "%{Track ID}"},
           "6\n5\n4\n2\n3\n1\n"},
          {{"--list", "--duplicates", "-by", "Artist", "-sort", "Track ID desc", "-limit", "3", "-format",
            "%{Track ID}"},
           "6\n5\n4\n"},
          // a track a playlist lists twice is its own duplicate
          {{"--list", "--duplicates", "-playlist", "P", "-format", "%{Track ID}"}, "2\n2\n"},
          {{"--list", "--duplicates", "-by", "Album, Album", "--m3u"},
           "#EXTM3U\n#EXTINF:120,a - beta\n/m/sub/b.mp3\n#EXTINF:-1,a - Gamma\nhttp://radio.example/stream\n"
           "#EXTINF:-1,b - alpha\n/m/c.mp3\n#EXTINF:-1,Unknown - Alpha\n/m/missing one.mp3\n#EXTINF:-1,Unknown - Loop\n"
           "/m/loop.mp3\n"},
          {{"--list", "--duplicates", "-by", "Zip", "-where", "Track ID < 3", "-format", "%{Track ID}"},
           "1\n2\n",
           "trelmix: no entry has the key Zip\n"},
      });
}

// Each track of kLibrary meets a different state on disk, set up below under the names its
// location has after /m. The rows without a mapping to these files also need /m and /y to hold no
// such files on the computer running the test.
TEST(AnalysisOptions, MissingListsTheTracksWhoseFileIsNotThere) {
  TempDirectory home;
  home.write(kLibraryInHome, kLibrary);
  const std::string files = (home.path() / "files").string();
  home.write("files/a.mp3", "ID3");
  // The last part of the path becomes a folder too, so track 2 finds a directory where its file
  // should be.
  std::filesystem::create_directories(files + "/sub/b.mp3");
  // The target comes first and the link second: c.mp3 points to gone.mp3, which is never made.
  std::filesystem::create_symlink(files + "/gone.mp3", files + "/c.mp3");
  // A link to itself makes following it fail with an error other than "not found", the case in
  // which a file can be called neither present nor missing.
  std::filesystem::create_symlink(files + "/loop.mp3", files + "/loop.mp3");
  // Expected even in the row with `-limit 1`, where track 2 already fills the listing: the files
  // are checked through to track 6 before the limit cuts.
  const std::string loop = "trelmix: " + files + "/loop.mp3: Too many levels of symbolic links\n";
  // Five is the seven tracks less the stream and the one without a file. The row for track 3 alone
  // spells the message out again because it counts 1. Rows that also check track 1 under `moved`
  // do not expect it, since a.mp3 is there.
  const std::string noneThere =
      "trelmix: none of the 5 files checked exists: do -pathfrom and -pathto map the library's "
      "folders to this computer?\n";
  // Turns /m/sub/b.mp3 into sub/b.mp3 under `files`, so the library's fixed locations can point
  // into a temporary folder whose name is known only at run time.
  const std::vector<std::string> moved = {"-pathfrom", "/m", "-pathto", files};
  auto with = [](std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
  };
  // With --duplicates by name, tracks 3 and 5 are left: track 1 shares their name but has its
  // file, and track 2 is missing but shares its name with none.
  expectRunsIn(
      home,
      {
          // a folder in a file's place, a dangling link and nothing at all are
          // missing; the stream and the track without a file are not checked; a
          // link that loops cannot be checked
          {with({"--list", "--missing", "-format", "%{Track ID} %{path}"}, moved),
           "2 " + files + "/sub/b.mp3\n3 " + files + "/c.mp3\n5 " + files + "/missing one.mp3\n", loop},
          {with({"--list", "--missing", "--all"}, moved),
           "Listing contents...\n(2)\t beta - a \n(3)\t alpha - b \n(5)\t Alpha - Unknown \n", loop},
          {with({"--list", "--missing", "-limit", "1", "--json"}, moved),
           "{\"Track ID\":2,\"Name\":\"beta\",\"Artist\":\"a\",\"Genre\":\"rock\",\"Album\":\"Two\",\"Album "
           "Artist\":\"V\","
           "\"Total Time\":120500,\"Size\":2048,\"Play Count\":12,\"Location\":\"file:///m/sub/b.mp3\"}\n",
           loop},
          {with({"--list", "--missing", "--duplicates", "-by", "Name", "-format", "%{Track ID}"}, moved), "3\n5\n",
           loop},
          {with({"--list", "--missing", "--m3u", "-where", "Track ID = 3"}, moved),
           "#EXTM3U\n#EXTINF:-1,b - alpha\n" + files + "/c.mp3\n",
           "trelmix: none of the 1 files checked exists: do -pathfrom and -pathto map the library's folders to this "
           "computer?\n"},
          // none of the files there: said after the listing, before -pathfrom's word
          {{"--list", "--missing", "-format", "%{Track ID}"}, "1\n2\n3\n5\n6\n", noneThere},
          {{"--list", "--missing", "-format", "%{Track ID}", "-pathfrom", "/x", "-pathto", "/y", "-limit", "2"},
           "1\n2\n",
           noneThere + "trelmix: -pathfrom matched no track's path; the first is /m/a.mp3\n"},
          {with({"--list", "--missing", "-where", "Track ID = 1"}, moved), "Listing contents...\n"},
      });
}

// A large library's analyses are made on several threads, a slice of the
// tracks each: the same bytes as on one core. Its groups cross the slices'
// bounds, spelt in other cases and compositions there, with runs of tracks
// alike and values missing or of other kinds.
TEST(AnalysisOptions, ALargeLibraryIsAnalysedAsOnOneCore) {
  std::string library = "<plist version=\"1.0\"><dict><key>Tracks</key><dict>\n";
  // Six spellings of three artists: the second writes the ö as an o with a combining mark, the
  // third is in capitals. A hex escape takes in every hex digit after it, so a letter from a to f
  // straight after \x88 would become part of it; the r here ends it.
  const char* const kArtists[] = {"Björk", "Bjo\xCC\x88rk", "BJÖRK", "The Band", "the band", "Solo"};
  for (int id = 1; id <= 9000; ++id) {
    const std::string key = std::to_string(id);
    // Whole division gives runs of seven neighbouring tracks the same album, and with it the same
    // artist, genre and year; the first run, album 0, has six.
    const int album = id / 7;
    library += "<key>" + key + "</key><dict><key>Track ID</key><integer>" + key + "</integer>";
    // The number comes round every 611 tracks and the capital every 5, so a name returns far away
    // and often in another case: track 5 is "Song 5", track 616 is "song 5".
    library += "<key>Name</key><string>" + std::string(id % 5 == 0 ? "Song " : "song ") + std::to_string(id % 611) +
               "</string>";
    if (album % 11 != 0) library += "<key>Artist</key><string>" + std::string(kArtists[album % 6]) + "</string>";
    if (album % 4 == 0) library += "<key>Album Artist</key><string>Various</string>";
    // Albums 0 to 585 come back as 700 to 1285, thousands of tracks later, so an album's tracks
    // lie in widely separated places.
    library += "<key>Album</key><string>Album " + std::to_string(album % 700) + "</string>";
    // The integer genre stands among texts to give one key values of two kinds, and the texts
    // differ only in case.
    library += album % 9 == 0 ? "<key>Genre</key><integer>3</integer>"
                              : "<key>Genre</key><string>" + std::string(album % 2 ? "Rock" : "ROCK") + "</string>";
    library += "<key>Year</key><integer>" + std::to_string(1990 + album % 13) + "</integer>";
    // Different for every track, so grouping by name and time gives 9000 groups of one. The sum is
    // 1000 * 9000 * 9001 / 2 = 40504500000, past 32 bits, and a track dropped or counted twice
    // where slices meet would change it.
    library += "<key>Total Time</key><integer>" + std::to_string(1000 * id) + "</integer>";
    library += "<key>Size</key><integer>" + std::to_string(7 * id) + "</integer>";
    // Three tracks share each path, for example 1, 3001 and 6001, so grouping by path also joins
    // tracks from distant parts of the library.
    library += "<key>Location</key><string>file:///m/" + std::to_string(id % 3000) + ".mp3</string></dict>\n";
  }
  library += "</dict></dict></plist>";
  TempDirectory home;
  const std::string file = home.write("long.xml", library);
  // Between them these take in plain totals, few large groups, thousands of small ones, a filter
  // ahead of the grouping, and the limits, each of which has to come out the same however the
  // tracks are divided.
  const std::vector<std::vector<std::string>> analyses = {
      {"--stats"},
      {"--stats", "--json"},
      {"--stats", "-by", "Genre"},
      {"--stats", "-by", "Artist, Album"},
      {"--stats", "-by", "Artist, Album", "--json", "-limit", "40"},
      {"--stats", "-by", "Year, Genre"},
      {"--stats", "-by", "Name, Total Time"},
      {"--stats", "-by", "Total Time, Album", "--json"},
      {"--stats", "-by", "path", "-where", "Year < 1995"},
      {"--list", "--duplicates", "-format", "%{Track ID}"},
      {"--list", "--duplicates", "-by", "Artist", "-limit", "500", "-format", "%{Track ID}"},
  };
  for (const std::vector<std::string>& analysis : analyses) {
    std::vector<std::string> argv = {"trelmix", "-library", file};
    // The analysis goes in after the program's name and before -library, so argv[2] in the trace
    // below exists even for the analysis of a single word.
    argv.insert(argv.begin() + 1, analysis.begin(), analysis.end());
    SCOPED_TRACE(argv[1] + " " + argv[2]);
    ProgramSetup setup{argv, {"HOME=" + home.path().string()}};
    ProgramRun atOnce = runProgram(TRELMIX_PATH, setup);
    ProgramRun single = runOnOneCore(TRELMIX_PATH, setup);
    // Checked before the comparison, since two runs that failed alike would also compare equal; so
    // would two empty outputs, which the next check rules out.
    ASSERT_EQ(atOnce.status, 0) << atOnce.err;
    EXPECT_NE(atOnce.out, "");
    // Compared as a truth value because an output can be thousands of lines long, and EXPECT_EQ
    // would print both of them on a difference.
    EXPECT_TRUE(atOnce.out == single.out);
    EXPECT_EQ(atOnce.err, single.err);
  }
}

}  // namespace
