// Taking the library elsewhere: -playlistid, -m3udir, -csv, --plist and
// %{KEY:-TEXT}, with their refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "expected_runs.h"
#include "library_files.h"
#include "one_core.h"
#include "temp_directory.h"

namespace {

// Two playlists named alike, one in a folder, the master playlist and one of
// the player's own; names a file system refuses; a track twice in a list.
const std::string kLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Major Version</key><integer>1</integer>
<key>Music Folder</key><string>file://localhost/Users/ana/Music/</string>
<key>Tracks</key><dict>
<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Alpha, "the first"</string>
  <key>Artist</key><string>Ann</string><key>Track Number</key><integer>3</integer><key>Track Count</key><integer>12</integer>
  <key>Total Time</key><integer>61000</integer><key>Location</key><string>file://localhost/Users/ana/Music/a%20b.mp3</string></dict>
<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>Two
lines</string><key>Artist</key><string></string><key>Location</key><string>file:///Users/ana/Music/%23%3F%25/b.mp3</string></dict>
<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>Gamma</string>
  <key>Location</key><string>file:///Users/ana/Music/..%2Fout/c.mp3</string></dict>
</dict><key>Playlists</key><array>
<dict><key>Name</key><string>Library</string><key>Master</key><true/><key>Playlist ID</key><integer>100</integer>
  <key>Playlist Persistent ID</key><string>AA00000000000001</string><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>1</integer></dict><dict><key>Track ID</key><integer>2</integer></dict></array></dict>
<dict><key>Name</key><string>Music</string><key>Distinguished Kind</key><integer>4</integer><key>Playlist ID</key><integer>101</integer>
  <key>Playlist Persistent ID</key><string>AA00000000000002</string></dict>
<dict><key>Name</key><string>Mix</string><key>Playlist ID</key><integer>102</integer>
  <key>Playlist Persistent ID</key><string>AA00000000000003</string><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>2</integer></dict><dict><key>Track ID</key><integer>1</integer></dict>
  <dict><key>Track ID</key><integer>2</integer></dict></array></dict>
<dict><key>Name</key><string>AC/DC: Best?</string><key>Folder</key><true/><key>Playlist ID</key><integer>103</integer>
  <key>Playlist Persistent ID</key><string>AA00000000000004</string></dict>
<dict><key>Name</key><string>MIX</string><key>Playlist ID</key><integer>104</integer>
  <key>Parent Persistent ID</key><string>AA00000000000004</string>
  <key>Playlist Persistent ID</key><string>aa00000000000005</string><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>1</integer></dict></array></dict>
<dict><key>Name</key><string>mix</string><key>Playlist ID</key><integer>105</integer>
  <key>Playlist Persistent ID</key><string>AA00000000000006</string></dict>
<dict><key>Name</key><string>..</string><key>Playlist ID</key><integer>106</integer>
  <key>Playlist Persistent ID</key><string>AA00000000000007</string><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>3</integer></dict></array></dict>
</array></dict></plist>
)";

// The named library does not exist, so a message other than cannotRead shows that the refusal came
// before the file was opened. Refusals end with status 2; the last four rows pass the checks and
// fail on opening instead, with status 1.
TEST(Exports, AreRefusedInTheirOrderBeforeTheLibraryIsRead) {
  const std::string missing = "/nonexistent/library.xml";
  // The library first: a value option last on the line is given without one.
  auto unread = [&missing](std::vector<std::string> arguments) {
    // The pair goes in after the command word, which leaves a trailing option bare: --list
    // -playlistid becomes --list -library /nonexistent/library.xml -playlistid. The list must hold
    // at least one word, or begin() + 1 would point past its end.
    arguments.insert(arguments.begin() + 1, {"-library", missing});
    return arguments;
  };
  const std::string cannotRead = "trelmix: " + missing + ": No such file or directory\n";
  // The shorter text is expected where only -format, --json and --m3u clash. As soon as -csv,
  // --plist or -m3udir is one of the forms given, the longer text below is expected.
  const std::string oldForms = "trelmix: -format, --json and --m3u cannot be combined\n";
  const std::string newForms = "trelmix: -format, --json, --m3u, -csv, --plist and -m3udir cannot be combined\n";
  // In --playlists the key path is the playlist's place in its folders, such as AC/DC: Best?/MIX,
  // and not a file. So -csv path refuses -pathfrom there, while the same key in --list accepts it.
  const std::string noPath = "trelmix: -pathfrom and -pathto: nothing in this command reads a track path\n";
  // Rows with several faults pin down which one is told. With -csv , --json -playlistid the key is
  // empty, two forms clash and an ID is missing: the missing ID is told. Without -playlistid the
  // clash is told, and without --json the empty key.
  expectRuns(
      kLibrary,
      {
          {unread({"--list", "-playlistid"}), "", "trelmix: -playlistid needs an ID\n", 2},
          {unread({"--list", "-m3udir"}), "", "trelmix: -m3udir needs a folder\n", 2},
          {unread({"--playlists", "-csv"}), "", "trelmix: -csv needs keys\n", 2},
          {unread({"--list", "--csv", "x"}), "",
           "trelmix: x: no option takes this word; ignored (write -csv x)\n"
           "trelmix: --csv takes no value; write -csv KEYS\n",
           2},
          {unread({"--list", "-csv", "Name", "--json"}), "", newForms, 2},
          {unread({"--list", "--plist", "--m3u"}), "", newForms, 2},
          {unread({"--list", "-m3udir", "d", "--plist"}), "", newForms, 2},
          {unread({"--list", "-format", "x", "--json", "-playlistid", "1"}), "", oldForms, 2},
          {unread({"--playlists", "-m3udir", "d"}), "", "trelmix: -m3udir lists tracks only\n", 2},
          {unread({"--playlists", "--plist"}), "", "trelmix: --plist lists tracks only\n", 2},
          {unread({"--stats", "-m3udir", "d"}), "", "trelmix: -m3udir lists tracks only\n", 2},
          {unread({"--stats", "--plist"}), "", "trelmix: --plist lists tracks only\n", 2},
          {unread({"--stats", "-csv", "Name"}), "", "trelmix: --stats writes a table or --json\n", 2},
          {unread({"--list", "--safecells"}), "", "trelmix: --safecells goes with -csv\n", 2},
          {unread({"--stats", "--safecells", "--json"}), "", "trelmix: --safecells goes with -csv\n", 2},
          {unread({"--list", "--safecells", "-csv", "Name", "--m3u"}), "", newForms, 2},
          {unread({"--stats", "-csv", "Name", "-sort", "Name"}), "", "trelmix: -sort does not apply to --stats\n", 2},
          {unread({"--list", "-csv", "Name,,Artist"}), "", "trelmix: -csv: an empty key\n", 2},
          {unread({"--list", "-csv", "\"Name\" desc"}), "", "trelmix: -csv: \"desc\" after a quoted key\n", 2},
          {unread({"--list", "-csv", "Name", "-pathfrom", "/a", "-pathto", "/b"}), "", noPath, 2},
          {unread({"--playlists", "-csv", "path", "-pathfrom", "/a", "-pathto", "/b"}), "", noPath, 2},
          {unread({"--list", "--plist", "-pathfrom", "/a", "-pathto", "music"}), "",
           "trelmix: --plist needs an absolute -pathto\n", 2},
          // the order: the query's checks, the values, the forms, the command,
          // the keys, then the paths
          {unread({"--list", "-limit", "x", "-csv"}), "", "trelmix: -limit: not a count: x\n", 2},
          {unread({"--list", "-csv", ",", "--json", "-playlistid"}), "", "trelmix: -playlistid needs an ID\n", 2},
          {unread({"--list", "-csv", ",", "--json"}), "", newForms, 2},
          {unread({"--playlists", "-csv", ",", "--plist"}), "", newForms, 2},
          {unread({"--list", "-csv", ",", "-pathfrom", "/a", "-pathto", "/b"}), "", "trelmix: -csv: an empty key\n", 2},
          {unread({"--list", "-m3udir", "d", "-pathfrom", "/a"}), "", "trelmix: -pathfrom and -pathto go together\n",
           2},
          // what reads a path lets -pathfrom in
          {unread({"--list", "-csv", "Name, path", "-pathfrom", "/a", "-pathto", "/b"}), "", cannotRead, 1},
          {unread({"--list", "-m3udir", "d", "-pathfrom", "/a", "-pathto", "/b"}), "", cannotRead, 1},
          {unread({"--list", "--plist", "-pathfrom", "/a", "-pathto", "C:/Music"}), "", cannotRead, 1},
          {unread({"--list", "--plist", "-pathfrom", "/a", "-pathto", "//nas/music"}), "", cannotRead, 1},
      });
}

// An ID is compared with the persistent ID whatever its case, or with the number, where leading
// zeros do not count: 00104 finds 104. A trailing blank makes it match nothing. Given with
// -playlist, both must hold, so 104 with Mix leaves one of the three namesakes. Matching nothing
// is a message on standard error, and the status stays 0.
TEST(Exports, PlaylistIdChoosesExactlyOnePlaylist) {
  // The number tells the three playlists named mix apart, which their names could not do since
  // -playlist ignores case.
  const std::string format = "%{Playlist ID}";
  // Playlist 102 holds tracks 2, 1, 2, and the repeated track counts again: --stats gives 3
  // tracks. Only track 1 has a Total Time, hence 61000. Artists is 2 because the empty Artist of
  // track 2 counts beside Ann, whereas a key that is absent, like Album, counts nothing.
  expectRuns(
      kLibrary,
      {
          {{"--playlists", "-playlist", "mix", "-format", format}, "102\n104\n105\n"},
          {{"--playlists", "-playlistid", "aa00000000000003", "-format", format}, "102\n"},
          {{"--playlists", "-playlistid", "AA00000000000005", "-format", format}, "104\n"},
          {{"--playlists", "-playlistid", "00104", "-format", format}, "104\n"},
          {{"--playlists", "-playlistid", "104 ", "-format", format}, "", "trelmix: -playlistid matched no playlist\n"},
          {{"--playlists", "-playlistid", "104", "-playlist", "Mix", "-format", format}, "104\n"},
          {{"--playlists", "-playlistid", "104", "-playlist", "Library", "-format", format},
           "",
           "trelmix: no playlist passed -playlist and -playlistid\n"},
          {{"--playlists", "-playlistid", "104"}, "Listing playlists...\n(104)\t AC/DC: Best?/MIX - 1 track \n"},
          {{"--list", "-playlistid", "102", "-format", "%{Track ID}"}, "2\n1\n2\n"},
          {{"--stats", "-playlistid", "102", "--json"},
           "{\"Tracks\":3,\"Total Time\":61000,\"Size\":0,\"Artists\":2,\"Albums\":0,\"Genres\":0,\"Play Count\":0}\n"},
          {{"--list", "-playlistid", "102", "--m3u", "-tid", "1"},
           "#EXTM3U\n#PLAYLIST:Mix\n#EXTINF:61,Ann - Alpha, \"the first\"\n/Users/ana/Music/a b.mp3\n"},
      });
}

// The default stands in for a key that is absent and also for one that is empty, as the Artist of
// track 2 shows. The first :- ends the key, so %{Missing:-a:-b} gives a:-b. The default is copied
// as it is: %% and \t inside it are not expanded. Standard error must stay empty even for Missing,
// a key that no track has.
TEST(Exports, TemplatesTakeADefaultWhereAKeyGivesNothing) {
  // Track 1 has a Track Number, a Track Count and an Artist but no disc keys, Genre or stars, so
  // one track shows both the value and the default.
  const std::vector<std::string> one = {"--list", "-tid", "1", "-format"};
  auto format = [&one](const std::string& text) {
    std::vector<std::string> arguments = one;
    arguments.push_back(text);
    return arguments;
  };
  expectRuns(kLibrary, {
                           {format("%{Track Number:-?}/%{Track Count:-?}"), "3/12\n"},
                           {format("%{Disc Number:-?}/%{Disc Count:-?}"), "?/?\n"},
                           {format("%{Artist:-none} %{Genre:-}|%{stars:-unrated}|%{path:-no file}"),
                            "Ann |unrated|/Users/ana/Music/a b.mp3\n"},
                           {format("%{Name:-x:-y}"), "Alpha, \"the first\"\n"},
                           {format("%{Missing:-a:-b}"), "a:-b\n"},
                           {format("%{Missing:-%%\\t}"), "%%\\t\n"},
                           {{"--list", "-tid", "2", "-format", "[%{Artist:-nobody}]"}, "[nobody]\n"},
                       });
}

// Rows end in CR LF. A cell with a comma, a quote or a line break is put in quotes and its own
// quotes are doubled; the line feed inside track 2's name stays a bare one. The header repeats the
// keys as typed, without the blanks and quotes around them, and artist still finds Artist.
TEST(Exports, CsvWritesATableOfTheListedEntries) {
  // A listing that matches nothing still writes its header. A key that no entry has leaves empty
  // cells and a message, with status 0, and the message comes once even when -csv and -where both
  // name the key. The -pathto of =x makes a cell that begins with an equals sign, before which
  // --safecells puts an apostrophe.
  expectRuns(
      kLibrary,
      {
          {{"--list", "-csv", " Name , artist,\"Track Number\", stars, path "},
           "Name,artist,Track Number,stars,path\r\n"
           "\"Alpha, \"\"the first\"\"\",Ann,3,,/Users/ana/Music/a b.mp3\r\n"
           "\"Two\nlines\",,,,/Users/ana/Music/#?%/b.mp3\r\n"
           "Gamma,,,,/Users/ana/Music/../out/c.mp3\r\n"},
          {{"--list", "-csv", "Name, path", "-tid", "1", "-pathfrom", "/Users/ana/Music", "-pathto", "/sd/Music"},
           "Name,path\r\n\"Alpha, \"\"the first\"\"\",/sd/Music/a b.mp3\r\n"},
          {{"--playlists", "-csv", "Name, Playlist ID, path", "-playlist", "*mix*"},
           "Name,Playlist ID,path\r\nMix,102,Mix\r\nMIX,104,AC/DC: Best?/MIX\r\nmix,105,mix\r\n"},
          {{"--list", "-csv", "Name", "-name", "nothing"}, "Name\r\n"},
          {{"--list", "-csv", "path, Track ID", "-tid", "1", "-pathfrom", "/Users/ana/Music", "-pathto", "=x",
            "--safecells"},
           "path,Track ID\r\n'=x/a b.mp3,1\r\n"},
          {{"--list", "-csv", "Name, Grouping", "-tid", "3"},
           "Name,Grouping\r\nGamma,\r\n",
           "trelmix: no entry has the key Grouping\n"},
          {{"--list", "-csv", "Grouping", "-where", "Grouping", "-tid", "3"},
           "Grouping\r\n",
           "trelmix: no entry has the key Grouping\n"},
      });
}

// Reads in binary, so line ends arrive as they were written. A file that cannot be opened gives an
// empty text, which the callers notice because the text they expect begins with #EXTM3U.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Without -playlist, the master playlist and the player's own Music get no file, and a folder
// becomes a directory instead of a file. Slash, colon and question mark turn into underscores, and
// the name .. becomes a single one. Names that differ only in case clash within one directory: mix
// becomes mix (2) beside Mix, while MIX keeps its name in a directory of its own.
TEST(Exports, M3uDirWritesEachPlaylistToAFileOfItsOwn) {
  TempDirectory home;
  home.write(kLibraryInHome, kLibrary);
  const std::filesystem::path folder = home.path() / "out";
  // The folder does not exist yet, so the run has to create it. The two slashes at its end must
  // not show up in the paths reported, which are expected with a single one.
  ProgramRun run = runWithLibrary(home, {"--list", "-m3udir", folder.string() + "//"});
  const std::string at = folder.string() + "/";
  // Mix counts 3 because track 2 is in it twice. The playlist without tracks is reported too.
  EXPECT_EQ(run.out, at + "Mix.m3u8 - 3 tracks\n" + at + "AC_DC_ Best_/MIX.m3u8 - 1 track\n" + at +
                         "mix (2).m3u8 - 0 tracks\n" + at + "_.m3u8 - 1 track\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  // Entries keep the playlist's order, repeats included. Track 1's 61000 milliseconds become 61
  // seconds; track 2 has no Total Time and gets -1. The line break in its name is written as a
  // space, since a second line would be read as a path. Its empty Artist leaves nothing before the
  // dash.
  EXPECT_EQ(fileText(folder / "Mix.m3u8"),
            "#EXTM3U\n#PLAYLIST:Mix\n#EXTINF:-1, - Two lines\n/Users/ana/Music/#?%/b.mp3\n"
            "#EXTINF:61,Ann - Alpha, \"the first\"\n/Users/ana/Music/a b.mp3\n"
            "#EXTINF:-1, - Two lines\n/Users/ana/Music/#?%/b.mp3\n");
  // An empty playlist still gets its two header lines.
  EXPECT_EQ(fileText(folder / "mix (2).m3u8"), "#EXTM3U\n#PLAYLIST:mix\n");

  // The options of the listing hold in each file; a track that would climb
  // out of -pathto is left out with a word.
  run = runWithLibrary(home, {"--list", "-m3udir", folder.string(), "-sort", "Name desc", "-limit", "1", "-pathfrom",
                              "/Users/ana/Music", "-pathto", "/sd", "-playlist", "*"});
  // The pattern * matches Library and Music too, which brings in the two playlists the first run
  // passed over. Sorting and the limit apply within each playlist: Mix holds 2, 1, 2, and by name
  // downwards Two lines comes first, so that one entry stays. The playlist named .. loses its only
  // track and is written with none.
  EXPECT_EQ(run.out, at + "Library.m3u8 - 1 track\n" + at + "Music.m3u8 - 0 tracks\n" + at + "Mix.m3u8 - 1 track\n" +
                         at + "AC_DC_ Best_/MIX.m3u8 - 1 track\n" + at + "mix (2).m3u8 - 0 tracks\n" + at +
                         "_.m3u8 - 0 tracks\n");
  // Track 3's Location decodes to /Users/ana/Music/../out/c.mp3. Under the new folder that would
  // be /sd/../out/c.mp3, which lies outside /sd.
  EXPECT_EQ(run.err, "trelmix: track 3: its path climbs out of -pathto; left out\n");
  EXPECT_EQ(fileText(folder / "Library.m3u8"), "#EXTM3U\n#PLAYLIST:Library\n#EXTINF:-1, - Two lines\n/sd/#?%/b.mp3\n");
}

// A playlist that cannot be written does not stop those after it, but it turns the status to 1.
// Standard output names only the files that were written, and standard error what stood in the
// way.
TEST(Exports, M3uDirWritesEveryFileItCan) {
  TempDirectory home;
  home.write(kLibraryInHome, kLibrary);
  const std::filesystem::path folder = home.path() / "out";
  // A folder where the second file goes: the others are written.
  std::filesystem::create_directories(folder / "AC_DC_ Best_/MIX.m3u8");
  ProgramRun run = runWithLibrary(home, {"--list", "-m3udir", folder.string()});
  const std::string at = folder.string() + "/";
  EXPECT_EQ(run.out, at + "Mix.m3u8 - 3 tracks\n" + at + "mix (2).m3u8 - 0 tracks\n" + at + "_.m3u8 - 1 track\n");
  // The directory for the playlist could be used here, so the message names the file itself. In
  // the next case the directory cannot be made, and the message names that instead.
  EXPECT_EQ(run.err, "trelmix: " + at + "AC_DC_ Best_/MIX.m3u8: Is a directory\n");
  EXPECT_EQ(run.status, 1);
  // A file where a folder goes.
  std::filesystem::remove_all(folder);
  // The old folder has to be removed first, because it holds a directory of this very name where
  // the plain file is to go.
  home.write("out/AC_DC_ Best_", "x");
  run = runWithLibrary(home, {"--list", "-m3udir", folder.string()});
  EXPECT_EQ(run.out, at + "Mix.m3u8 - 3 tracks\n" + at + "mix (2).m3u8 - 0 tracks\n" + at + "_.m3u8 - 1 track\n");
  EXPECT_EQ(run.err, "trelmix: " + at + "AC_DC_ Best_: Not a directory\n");
  EXPECT_EQ(run.status, 1);
  // A file where the folder named goes: nothing can be written.
  home.write("file", "x");
  // Here the obstacle lies above the folder asked for, so no playlist can have a file. One message
  // is expected, not one for each playlist, and it names the path that is not a directory.
  run = runWithLibrary(home, {"--list", "-m3udir", (home.path() / "file/out").string()});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "trelmix: " + (home.path() / "file").string() + ": Not a directory\n");
  EXPECT_EQ(run.status, 1);
}

// The folder can be listed and entered but not written to. Each playlist fails by itself, and the
// run still goes through the whole list.
TEST(Exports, M3uDirSaysItMayNotWriteAFolder) {
  TempDirectory home;
  home.write(kLibraryInHome, kLibrary);
  // The program may run as another user, who must be able to pass through the home and read the
  // library. Otherwise the run would fail on reading it and never reach the read-only folder.
  std::filesystem::permissions(home.path(), std::filesystem::perms(0755));
  std::filesystem::permissions(home.path() / kLibraryInHome, std::filesystem::perms(0644));
  // Opens the directories between the library file and the home, from the inside out. The loop
  // ends when it meets home.path(), so kLibraryInHome has to be a relative path that stays below
  // the home. With the file directly in the home, the body does not run.
  for (std::filesystem::path at = (home.path() / kLibraryInHome).parent_path(); at != home.path();
       at = at.parent_path()) {
    std::filesystem::permissions(at, std::filesystem::perms(0755));
  }
  const std::filesystem::path readOnly = home.path() / "read-only";
  std::filesystem::create_directories(readOnly);
  // Without the write bit no entry can be created here, neither a file nor the subfolder for MIX.
  std::filesystem::permissions(readOnly, std::filesystem::perms(0555));
  // Built by hand instead of through runWithLibrary(), because the user has to be set on it. That
  // is why the program's own name is the first argument here.
  ProgramSetup setup{{"trelmix", "--list", "-m3udir", readOnly.string()}, {"HOME=" + home.path().string()}};
  // As a normal user: root may write anywhere.
  if (::geteuid() == 0) setup.user = 65534;
  ProgramRun run = runProgram(TRELMIX_PATH, setup);
  // The two skips come before the expectations, since a run that never got as far as the program
  // says nothing about the folder.
  if (run.status == 126) GTEST_SKIP() << "could not run as a normal user";
  if (run.status == 127) GTEST_SKIP() << "the program cannot be reached by a normal user here";
  EXPECT_EQ(run.out, "");
  const std::string at = "trelmix: " + readOnly.string() + "/";
  // MIX fails one step earlier than the others: its directory cannot be made, so the message names
  // AC_DC_ Best_ and not a file in it.
  EXPECT_EQ(run.err, at + "Mix.m3u8: Permission denied\n" + at + "AC_DC_ Best_: Permission denied\n" + at +
                         "mix (2).m3u8: Permission denied\n" + at + "_.m3u8: Permission denied\n");
  EXPECT_EQ(run.status, 1);
  // A failed write must leave no empty or half-written file behind.
  EXPECT_TRUE(std::filesystem::is_empty(readOnly));
}

// What --plist writes reads back as the same listing, with the tracks and
// playlists chosen.
TEST(Exports, PlistIsALibraryFileOfTheListing) {
  TempDirectory home;
  home.write(kLibraryInHome, kLibrary);
  // With -library - the program reads the library from standard input, which is how the output of
  // one run is fed to the next. Without that option the file in the home is read, so the
  // home.write() further down changes what later calls list.
  auto listed = [&home](std::vector<std::string> arguments, const std::string& input = "") {
    return runWithLibrary(home, std::move(arguments), input);
  };
  // Playlist 104 names 103 as its parent by persistent ID. Writing it alone would leave that
  // reference without a target.
  ProgramRun plist = listed({"--list", "--plist", "-playlistid", "104"});
  // Stops here on failure, since the runs below read this output.
  ASSERT_EQ(plist.status, 0) << plist.err;
  EXPECT_EQ(plist.err, "");
  // The playlist, its folder, and only the track it holds.
  ProgramRun back = listed({"--playlists", "-library", "-", "-format", "%{Playlist ID} %{path}"}, plist.out);
  // The full path AC/DC: Best?/MIX can only be read back if the folder was written along with the
  // playlist.
  EXPECT_EQ(back.out, "103 AC/DC: Best?\n104 AC/DC: Best?/MIX\n");
  back = listed({"--list", "-library", "-", "-format", "%{Track ID}"}, plist.out);
  EXPECT_EQ(back.out, "1\n");

  // Moved paths as file: URLs again, and the Music Folder with them.
  plist = listed({"--list", "--plist", "-pathfrom", "/Users/ana/Music", "-pathto", "/media/Mü sic"});
  EXPECT_EQ(plist.err, "trelmix: track 3: its path climbs out of -pathto; left out\n");
  // The path is encoded by its UTF-8 bytes: ü is C3 BC and becomes %C3%BC, a blank becomes %20.
  // The folder and track 1 named localhost before and keep it, while track 2 had no host and gets
  // none.
  EXPECT_NE(plist.out.find("<key>Music Folder</key><string>file://localhost/media/M%C3%BC%20sic/</string>"),
            std::string::npos);
  EXPECT_NE(plist.out.find("<string>file://localhost/media/M%C3%BC%20sic/a%20b.mp3</string>"), std::string::npos);
  EXPECT_NE(plist.out.find("<string>file:///media/M%C3%BC%20sic/%23%3F%25/b.mp3</string>"), std::string::npos);
  back = listed({"--list", "-library", "-", "-format", "%{Track ID} %{path}"}, plist.out);
  // Decoding gives back the moved paths, with #?% as plain characters. Track 3 is missing because
  // it was left out on writing.
  EXPECT_EQ(back.out, "1 /media/Mü sic/a b.mp3\n2 /media/Mü sic/#?%/b.mp3\n");
  // Track 1's Location names localhost, so on a drive path too its URL must not turn into the form
  // without a host.
  EXPECT_EQ(
      listed({"--list", "--plist", "-pathfrom", "/Users/ana/Music", "-pathto", "C:/M"}).out.find("file:///C:/M/a"),
      std::string::npos);

  // Texts that XML cannot carry, said once per entry.
  home.write(kLibraryInHome, R"(<plist version="1.0"><dict><key>Tracks</key><dict>
<key>5</key><dict><key>Track ID</key><integer>5</integer><key>Name</key><string>a&#1;b&#2;</string>
  <key>Location</key><string>file:///x</string></dict></dict><key>Playlists</key><array>
<dict><key>Name</key><string>p&#27;</string><key>Playlist ID</key><integer>9</integer></dict></array></dict></plist>)");
  plist = listed({"--list", "--plist"});
  // Track 5 has two such characters in its name and is still told of once; the playlist gets a
  // line of its own.
  EXPECT_EQ(plist.err,
            "trelmix: track 5: a text holds a character XML cannot carry; written as U+FFFD\n"
            "trelmix: playlist 9: a text holds a character XML cannot carry; written as U+FFFD\n");
  // Each character is replaced separately, so two U+FFFD come back. The literal is split before
  // the b because b is a hexadecimal digit and would otherwise be taken into the \xBD escape.
  EXPECT_EQ(listed({"--list", "-library", "-", "-format", "%{Name}"}, plist.out).out,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\n");
}

// The listing of --plist's output is the listing of the library, for every
// library at hand; with --all every track is kept.
TEST(Exports, PlistRoundTripsEveryLibrary) {
  // The home gets no library of its own: each run names its file with -library, or reads standard
  // input.
  std::vector<std::string> files = everyLibraryFile();
  TempDirectory home;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    for (const std::vector<std::string>& listing :
         {std::vector<std::string>{"--list"}, std::vector<std::string>{"--list", "--all", "-format", "%{Track ID}"},
          std::vector<std::string>{"--playlists", "--all"}}) {
      std::vector<std::string> plist = {"--list", "--plist", "-library", file};
      // The writing run needs --all whenever the listing has it, or the entries it adds would be
      // missing from what is read back. The size is checked first because the plain --list has no
      // second word.
      if (listing.size() > 1 && listing[1] == "--all") plist.push_back("--all");
      if (listing[0] == "--playlists") plist.push_back("--all");
      ProgramRun written = runWithLibrary(home, plist);
      ASSERT_EQ(written.status, 0) << written.err;
      std::vector<std::string> original = listing;
      original.insert(original.end(), {"-library", file});
      std::vector<std::string> again = listing;
      again.insert(again.end(), {"-library", "-"});
      // The same listing is made from the original file and from the written one, and only
      // standard output is compared.
      EXPECT_EQ(runWithLibrary(home, again, written.out).out, runWithLibrary(home, original).out);
    }
  }
}

// The lines of a long listing are written on several threads: the same
// bytes as on one core, in the listing's order, and what an entry lost told
// in order too; a listing that cannot be written stops as on one core.
TEST(Exports, ALongListingIsWrittenAsOnOneCore) {
  // Built in memory, with tracks numbered 1 to 9000 in file order, so that the expected order of
  // the messages follows from the numbers.
  std::string library = "<plist version=\"1.0\"><dict><key>Tracks</key><dict>\n";
  for (int id = 1; id <= 9000; ++id) {
    const std::string key = std::to_string(id);
    // Multiples of 2999 up to 9000 are 2999, 5998 and 8997: those three names hold a character
    // that XML cannot carry. The other names hold a comma and a quote, which a CSV cell must
    // quote. Seven artists for 9000 tracks leave long runs of ties when sorting by Artist.
    library += "<key>" + key + "</key><dict><key>Track ID</key><integer>" + key + "</integer><key>Name</key><string>" +
               (id % 2999 == 0 ? "lost&#1;" : "n, \"") + key + "</string><key>Artist</key><string>a" +
               std::to_string(id % 7) + "</string><key>Location</key><string>file:///m/" + key +
               "%20x.mp3</string></dict>\n";
  }
  library +=
      "</dict><key>Playlists</key><array><dict><key>Name</key><string>p</string><key>Playlist Items</key><array>"
      "<dict><key>Track ID</key><integer>2</integer></dict></array></dict>";
  // A playlist long enough for its items to be written in batches, one of
  // them losing a character, and one naming no track.
  library +=
      "<dict><key>Name</key><string>all</string><key>Playlist ID</key><integer>77</integer>"
      "<key>Playlist Items</key><array>\n";
  // The items run downwards from 9001, a number no track has, so the playlist's order differs from
  // that of the tracks. Only item 4000 has a Note, whose character is lost on writing; that loss
  // is told under playlist 77.
  for (int id = 9001; id >= 1; --id) {
    library += "<dict><key>Track ID</key><integer>" + std::to_string(id) + "</integer>" +
               (id == 4000 ? "<key>Note</key><string>&#1;</string>" : "") + "</dict>\n";
  }
  library += "</array></dict></array></dict></plist>";
  TempDirectory home;
  const std::string file = home.write("long.xml", library);
  auto onOneCore = [](const ProgramSetup& setup) { return runOnOneCore(TRELMIX_PATH, setup); };
  const std::string lost = ": a text holds a character XML cannot carry; written as U+FFFD\n";
  const std::string inFileOrder =
      "trelmix: track 2999" + lost + "trelmix: track 5998" + lost + "trelmix: track 8997" + lost;
  // By name downwards, names beginning with n come before those beginning with lost, and among the
  // latter 8997 comes before 5998 and 2999. The messages must follow the listing and not the file.
  const std::string byNameDown =
      "trelmix: track 8997" + lost + "trelmix: track 5998" + lost + "trelmix: track 2999" + lost;
  // One way to write the listing: the words added to the common command line, and what standard
  // error must hold on several cores as well as on one.
  struct Listing {
    std::vector<std::string> form;
    std::string err;
  };
  // Only the --plist rows expect messages, as the other forms do not write XML. The line for
  // playlist 77 comes after those of the tracks in both orders.
  const Listing listings[] = {
      {{}, ""},
      {{"-sort", "Artist, Name desc"}, ""},
      {{"-csv", "Name, Artist, path"}, ""},
      {{"-csv", "Track ID, Name", "-sort", "Name desc"}, ""},
      {{"-format", "%{Track ID} %{path} %{Rating:-?}"}, ""},
      {{"--json", "-sort", "Artist"}, ""},
      {{"--plist"}, inFileOrder + "trelmix: playlist 77" + lost},
      {{"--plist", "-sort", "Name desc"}, byNameDown + "trelmix: playlist 77" + lost},
  };
  for (const Listing& listing : listings) {
    std::vector<std::string> argv = {"trelmix", "--list", "-library", file};
    argv.insert(argv.end(), listing.form.begin(), listing.form.end());
    SCOPED_TRACE(argv.back());
    ProgramSetup setup{argv, {"HOME=" + home.path().string()}};
    ProgramRun atOnce = runProgram(TRELMIX_PATH, setup);
    ProgramRun single = onOneCore(setup);
    ASSERT_EQ(atOnce.status, 0) << atOnce.err;
    // Compared inside EXPECT_TRUE, so that a difference does not print two listings of thousands
    // of lines.
    EXPECT_TRUE(atOnce.out == single.out);
    EXPECT_EQ(atOnce.err, listing.err);
    EXPECT_EQ(single.err, listing.err);
    // Only now is the output turned to /dev/full, where a write fails for lack of space; the two
    // runs above needed their output. The same setup then serves both failing runs, whose messages
    // must agree.
    setup.output = StandardOutput::DevFull;
    ProgramRun full = runProgram(TRELMIX_PATH, setup);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, onOneCore(setup).err);
  }
  // What --plist wrote reads back as the listing it was made from.
  for (const std::vector<std::string>& order : {std::vector<std::string>{}, {"-sort", "Name desc"}}) {
    // The order is given when the file is written, but not when it is read back. The sorted
    // listing therefore has to come from the order of the tracks in the file itself.
    std::vector<std::string> plist = {"--list", "--plist", "-library", file};
    std::vector<std::string> original = {"--list", "-format", "%{Track ID}", "-library", file};
    plist.insert(plist.end(), order.begin(), order.end());
    original.insert(original.end(), order.begin(), order.end());
    ProgramRun back =
        runWithLibrary(home, {"--list", "-library", "-", "-format", "%{Track ID}"}, runWithLibrary(home, plist).out);
    EXPECT_TRUE(back.out == runWithLibrary(home, original).out);
  }
}

}  // namespace
