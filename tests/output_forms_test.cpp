// The listing for scripts and other players: -format, --json, --m3u and the
// moving of paths, with their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "expected_runs.h"

namespace {

// A track of every value kind, one without a length whose name and artist
// hold line breaks, and a podcast; the entry without a Location is no track.
const std::string kLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict>
<key>7</key><dict>
  <key>Track ID</key><integer>7</integer>
  <key>Name</key><string>Caf&#233; "50%" \ {x}</string>
  <key>Artist</key><string>Bj&#246;rk</string>
  <key>Total Time</key><integer>223870</integer>
  <key>Size</key><integer>18446744073709551615</integer>
  <key>Offset</key><integer>-80000000000</integer>
  <key>Volume</key><real>0.5</real>
  <key>Rating</key><real>100</real>
  <key>Compilation</key><true/>
  <key>Disabled</key><false/>
  <key>Date Added</key><date>2017-03-27T20:16:14Z</date>
  <key>Old</key><date>1926-09-30T22:57:57Z</date>
  <key>Artwork</key><data>PGJpbmFyeSBndW5rPg==</data>
  <key>Tags</key><array><string>a</string><integer>1</integer><real>2</real></array>
  <key>Extra</key><dict><key>k</key><string>v&#9;w</string></dict>
  <key>Location</key><string>file://localhost/Users/ana/Music/a%20b+c.mp3</string>
</dict>
<key>8</key><dict>
  <key>Track ID</key><integer>8</integer>
  <key>Name</key><string>Two&#10;Lines</string>
  <key>Total Time</key><integer>-5</integer>
  <key>Location</key><string>file:///Users/ana/Musicals/x%0D.mp3</string>
</dict>
<key>9</key><dict>
  <key>Track ID</key><integer>9</integer>
  <key>Name</key><string>Episode</string>
  <key>Artist</key><string>Radio&#13;Show</string>
  <key>Total Time</key><real>1000</real>
  <key>Location</key><string>http://example.org/ep%201.mp3</string>
</dict>
<key>10</key><dict><key>Track ID</key><integer>10</integer><key>Name</key><string>No file</string></dict>
</dict><key>Playlists</key><array>
<dict><key>Name</key><string>Two&#13;&#10;Lines</string><key>Playlist Items</key><array>
  <dict><key>Track ID</key><integer>9</integer></dict></array></dict>
</array></dict></plist>
)";

// Writes the library into a fresh home directory and runs the program on it, so no run sees what
// an earlier one left. The home is a local and outlives the call that uses it; what the caller
// gets back is only the finished run with its output, errors and exit status.
ProgramRun run(const std::string& library, std::vector<std::string> arguments) {
  TempDirectory home;
  home.write(kLibraryInHome, library);
  return runWithLibrary(home, std::move(arguments));
}

// Said where nothing is listed: one of the library's tracks has no file.
const std::string kNoFiles =
    "trelmix: 1 of the library's 4 tracks have no file on this computer; --all lists them too\n";

// Builds the words that list track 7 alone through one template, so the expected output is a
// single filled-in template and its line end. The words in more go after the template, which lets
// a case add -pathfrom and -pathto.
std::vector<std::string> format(const std::string& text, std::vector<std::string> more = {}) {
  std::vector<std::string> arguments = {"--list", "-tid", "7", "-format", text};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

TEST(OutputForms, TemplatesWriteEachValueKind) {
  expectRuns(kLibrary, {
                           {format("%{Name}"), "Caf\xC3\xA9 \"50%\" \\ {x}\n"},
                           {format("%{Track ID}|%{Size}|%{Offset}"), "7|18446744073709551615|-80000000000\n"},
                           {format("%{Volume}|%{Rating}"), "0.5|100\n"},
                           {format("%{Compilation}|%{Disabled}"), "true|false\n"},
                           {format("%{Date Added}|%{Old}"), "2017-03-27T20:16:14Z|1926-09-30T22:57:57Z\n"},
                           {format("%{Artwork}"), "PGJpbmFyeSBndW5rPg==\n"},
                           {format("%{Tags}|%{Extra}"), "[\"a\",1,2.0]|{\"k\":\"v\\tw\"}\n"},
                           // keys no entry has, each once: most likely misspelt
                           {format("<%{Genre}>%{}<%{name}>%{Genre}%{Nope:-}"), "<><>\n",
                            "trelmix: no entry has the key Genre\ntrelmix: no entry has the key name\n"},
                           {format("%{Nope}%{Name:-x}", {"-where", "not Nope"}), "Caf\xC3\xA9 \"50%\" \\ {x}\n",
                            "trelmix: no entry has the key Nope\n"},
                           {format("%{path}"), "/Users/ana/Music/a b+c.mp3\n"},
                           {format("%{Location}"), "file://localhost/Users/ana/Music/a%20b+c.mp3\n"},
                           {format("100%% %d %{Name\\t}} \\t|\\n|\\\\|\\x|%|\\"), "100% %d } \t|\n|\\|\\x|%|\\\n",
                            "trelmix: no entry has the key Name\\t\n"},
                           {format("%%{Name}"), "%{Name}\n"},
                           {format(""), "\n"},
                           {{"--list", "-format", "%{Track ID}"}, "7\n8\n9\n"},
                           {{"--list", "-name", "nothing", "-format", "%{Name}"}, "", kNoFiles},
                       });
}

TEST(OutputForms, PathsMoveByWholeFolders) {
  const std::vector<std::string> move = {"-pathfrom", "/Users/ana/Music", "-pathto", "/mnt/m"};
  std::vector<std::string> all = {"--list", "-format", "%{path}"};
  all.insert(all.end(), move.begin(), move.end());
  expectRuns(kLibrary, {
                           {all, "/mnt/m/a b+c.mp3\n/Users/ana/Musicals/x\r.mp3\nhttp://example.org/ep%201.mp3\n"},
                           {format("%{path}", {"-pathfrom", "/Users/ana/", "-pathto", "C:/"}), "C:/Music/a b+c.mp3\n"},
                           {format("%{path}", {"-pathfrom", "/Users/ana/Music/a b+c.mp3", "-pathto", "x"}), "x\n"},
                           {format("%{Name}", {"-pathfrom", "/", "-pathto", "/"}), "Caf\xC3\xA9 \"50%\" \\ {x}\n"},
                           // a trailing slash on either folder keeps one separator
                           {format("%{path}", {"-pathfrom", "/Users/ana/Music/", "-pathto", "/sdcard/Music"}),
                            "/sdcard/Music/a b+c.mp3\n"},
                           {format("%{path}", {"-pathfrom", "/Users/ana/Music", "-pathto", "/sdcard/Music/"}),
                            "/sdcard/Music/a b+c.mp3\n"},
                           {format("%{path}", {"-pathfrom", "/Users", "-pathto", "/"}), "/ana/Music/a b+c.mp3\n"},
                       });
}

TEST(OutputForms, SaysWhenThePrefixMatchedNoPath) {
  // The line names the first path, so that a wrong case or slash shows.
  auto unmatched = [](const std::string& first) {
    return "trelmix: -pathfrom matched no track's path; the first is " + first + "\n";
  };
  const std::vector<std::string> wrong = {"-pathfrom", "/users/ana/music", "-pathto", "/mnt/m"};
  auto with = [&wrong](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), wrong.begin(), wrong.end());
    return arguments;
  };
  expectRuns(kLibrary,
             {
                 // the paths count whether the template shows them or not
                 {with(format("%{Name}")), "Caf\xC3\xA9 \"50%\" \\ {x}\n", unmatched("/Users/ana/Music/a b+c.mp3")},
                 {with(format("%{path}")), "/Users/ana/Music/a b+c.mp3\n", unmatched("/Users/ana/Music/a b+c.mp3")},
                 {with({"--list", "--m3u", "-tid", "9"}),
                  "#EXTM3U\n#EXTINF:-1,Radio Show - Episode\nhttp://example.org/ep%201.mp3\n",
                  unmatched("http://example.org/ep%201.mp3")},
                 {with({"--list", "-format", "%{Track ID}"}), "7\n8\n9\n", unmatched("/Users/ana/Music/a b+c.mp3")},
                 // after every other word
                 {with({"--list", "--m3u", "-tid", "8"}), "#EXTM3U\n",
                  "trelmix: track 8: its path holds a line break or NUL; left out\n" +
                      unmatched("/Users/ana/Musicals/x\r.mp3")},
                 // one match is enough, and no listed track is nothing to say
                 {format("%{Track ID}", {"-pathfrom", "/Users/ana/Music", "-pathto", "/m"}), "7\n"},
                 {{"--list", "-format", "%{Track ID}", "-pathfrom", "/Users/ana/Music", "-pathto", "/m"}, "7\n8\n9\n"},
                 {with({"--list", "-name", "nothing", "--m3u"}), "#EXTM3U\n", kNoFiles},
             });
}

TEST(OutputForms, JsonLinesHoldEachEntry) {
  expectRuns(
      kLibrary,
      {
          {{"--list", "--json", "-tid", "7"},
           "{\"Track ID\":7,\"Name\":\"Caf\xC3\xA9 \\\"50%\\\" \\\\ {x}\",\"Artist\":\"Bj\xC3\xB6rk\",\"Total "
           "Time\":223870,"
           "\"Size\":18446744073709551615,\"Offset\":-80000000000,\"Volume\":0.5,\"Rating\":100.0,\"Compilation\":true,"
           "\"Disabled\":false,\"Date Added\":\"2017-03-27T20:16:14Z\",\"Old\":\"1926-09-30T22:57:57Z\","
           "\"Artwork\":\"PGJpbmFyeSBndW5rPg==\",\"Tags\":[\"a\",1,2.0],\"Extra\":{\"k\":\"v\\tw\"},"
           "\"Location\":\"file://localhost/Users/ana/Music/a%20b+c.mp3\"}\n"},
          {{"--list", "-json", "0", "-tid", "8"},
           "{\"Track ID\":8,\"Name\":\"Two\\nLines\",\"Total "
           "Time\":-5,\"Location\":\"file:///Users/ana/Musicals/x%0D.mp3\"}\n"},
      });
}

TEST(OutputForms, M3uListsThePlayableTracks) {
  const std::string leftOut = "trelmix: track 8: its path holds a line break or NUL; left out\n";
  expectRuns(kLibrary,
             {
                 {{"--list", "--m3u"},
                  "#EXTM3U\n"
                  "#EXTINF:223,Bj\xC3\xB6rk - Caf\xC3\xA9 \"50%\" \\ {x}\n/Users/ana/Music/a b+c.mp3\n"
                  "#EXTINF:-1,Radio Show - Episode\nhttp://example.org/ep%201.mp3\n",
                  leftOut},
                 {{"--list", "-m3u", "no", "-tid", "7", "-pathfrom", "/Users/ana/Music", "-pathto", "/media/ana/Music"},
                  "#EXTM3U\n#EXTINF:223,Bj\xC3\xB6rk - Caf\xC3\xA9 \"50%\" \\ {x}\n/media/ana/Music/a b+c.mp3\n"},
                 {{"--list", "--m3u", "-tid", "8", "-pathfrom", "/Users/ana/Musicals/x\r.mp3", "-pathto", "/ok.mp3"},
                  "#EXTM3U\n#EXTINF:-1,Unknown - Two Lines\n/ok.mp3\n"},
                 {{"--list", "--m3u", "-tid", "99"}, "#EXTM3U\n", kNoFiles},
                 // a line break in the playlist's name would end its line
                 {{"--list", "--m3u", "-playlist", "Two*"},
                  "#EXTM3U\n#PLAYLIST:Two  Lines\n#EXTINF:-1,Radio Show - Episode\nhttp://example.org/ep%201.mp3\n"},
             });
}

// Paths and titles that another player's M3U parser would read otherwise
// than written: a line that is a comment or empty, a line ended early by a
// Unicode line break, and a moved path that climbs out of -pathto.
TEST(OutputForms, M3uLeavesOutWhatPlayersWouldMisread) {
  auto track = [](int id, const std::string& name, const std::string& location) {
    return "<key>" + std::to_string(id) + "</key><dict><key>Track ID</key><integer>" + std::to_string(id) +
           "</integer><key>Name</key><string>" + name +
           "</string><key>Artist</key><string>A</string>"
           "<key>Location</key><string>" +
           location + "</string></dict>";
  };
  const std::string library =
      "<plist><dict><key>Tracks</key><dict>" + track(1, "Fine", "file:///Users/a/Music/x..y/..z.mp3") +
      track(2, "Injected", "#EXTINF:1,Injected - Entry") + track(3, "Empty", "") +
      track(4, "Break", "file:///Users/a/Music/b%E2%80%A8c.mp3") +
      track(5, "Next", "file:///Users/a/Music/n%C2%85.mp3") +
      track(6, "Climb", "file:///Users/a/Music/..%2F..%2F..%2Fetc%2Fpasswd") +
      track(7, "Line\xE2\x80\xA8Sep\xE2\x80\xA9Para\xC2\x85Next", "file:///Users/a/Music/t.mp3") +
      track(8, "Hash", "file:///Users/a/Music/%23.mp3") +
      "</dict><key>Playlists</key><array><dict><key>Name</key><string>Mix\xE2\x80\xA8Tape</string>"
      "<key>Playlist Items</key><array><dict><key>Track ID</key><integer>1</integer></dict></array></dict>"
      "</array></dict></plist>";
  auto leftOut = [](int id, const std::string& why) {
    return "trelmix: track " + std::to_string(id) + ": " + why + "; left out\n";
  };
  const std::string breaks = "its path holds a line break or NUL";
  expectRuns(
      library,
      {
          {{"--list", "--m3u", "-pathfrom", "/Users/a/Music", "-pathto", "/media/music"},
           "#EXTM3U\n#EXTINF:-1,A - Fine\n/media/music/x..y/..z.mp3\n"
           "#EXTINF:-1,A - Line Sep Para Next\n/media/music/t.mp3\n#EXTINF:-1,A - Hash\n/media/music/#.mp3\n",
           leftOut(2, "its path begins with #") + leftOut(3, "its path is empty") + leftOut(4, breaks) +
               leftOut(5, breaks) + leftOut(6, "its path climbs out of -pathto")},
          // a path that is not moved keeps its .. as the library has it
          {{"--list", "--m3u", "-tid", "6"}, "#EXTM3U\n#EXTINF:-1,A - Climb\n/Users/a/Music/../../../etc/passwd\n"},
          {{"--list", "--m3u", "-playlist", "Mix*"},
           "#EXTM3U\n#PLAYLIST:Mix Tape\n#EXTINF:-1,A - Fine\n/Users/a/Music/x..y/..z.mp3\n"},
      });
}

TEST(OutputForms, RefusesContradictionsBeforeReadingTheLibrary) {
  // The library is no property list: each refusal comes before it is read.
  const std::string broken = "not a library";
  const std::string combined = "trelmix: -format, --json and --m3u cannot be combined\n";
  const std::string together = "trelmix: -pathfrom and -pathto go together\n";
  const std::string noPaths = "trelmix: -pathfrom and -pathto: nothing in this command reads a track path\n";
  expectRuns(
      broken,
      {
          {{"--list", "-format"}, "", "trelmix: -format needs a template\n", 2},
          {{"--list", "--format"}, "", "trelmix: --format takes no value; write -format TEMPLATE\n", 2},
          {{"--list", "-format", "x", "--format"}, "", "trelmix: --format takes no value; write -format TEMPLATE\n", 2},
          {{"--list", "-format", "%{x", "--pathfrom"},
           "",
           "trelmix: --pathfrom takes no value; write -pathfrom PREFIX\n",
           2},
          {{"--list", "-pathto"}, "", "trelmix: -pathto needs a prefix\n", 2},
          {{"--list", "--json", "--m3u", "--pathto"},
           "",
           "trelmix: --pathto takes no value; write -pathto PREFIX\n",
           2},
          {{"--list", "--json", "--m3u"}, "", combined, 2},
          {{"--list", "-format", "x", "-json", "0"}, "", combined, 2},
          {{"--list", "-format", "%{x", "--m3u", "-pathfrom", "/"}, "", combined, 2},
          {{"--list", "--m3u", "-pathfrom", "/"}, "", together, 2},
          {{"--list", "--json", "-pathto", "/"}, "", together, 2},
          {{"--list", "-format", "%{x", "-pathto", "/"}, "", together, 2},
          {{"--list", "-format", "%{x"}, "", "trelmix: -format: %{ without }\n", 2},
          {{"--list", "-format", "%{a} %{"}, "", "trelmix: -format: %{ without }\n", 2},
          {{"--list", "--name", "--json"}, "", "trelmix: --name takes no value; write -name PATTERN\n", 2},
          // paths are moved only where a listing reads them
          {{"--list", "-pathfrom", "/a", "-pathto", "/b"}, "", noPaths, 2},
          {{"--list", "--json", "-pathfrom", "/a", "-pathto", "/b"}, "", noPaths, 2},
          {{"--playlists", "-pathfrom", "/a", "-pathto", "/b"}, "", noPaths, 2},
          {{"--playlists", "--json", "-pathfrom", "/a", "-pathto", "/b"}, "", noPaths, 2},
          {{"--playlists", "-format", "%{x", "-pathfrom", "/a", "-pathto", "/b"}, "", noPaths, 2},
          {{"--playlists", "--m3u", "-pathfrom", "/a", "-pathto", "/b"}, "", "trelmix: --m3u lists tracks only\n", 2},
          {{"--list", "-pathfrom", "/a"}, "", together, 2},
          // without --list nothing is looked at
          {{"--json", "--m3u", "-format"}, "", kNothingToDo},
          {{"-list", "0", "-format", "%{x"}, "", kNothingToDo},
      });
  // Past them, a failure is said as ever, but without a header.
  for (const char* form : {"--json", "--m3u"}) {
    ProgramRun result = run(broken, {"--list", form});
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(": line 1, column 1: "), std::string::npos) << result.err;
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace

namespace {

// EXAMPLES_DIR must be a string literal, because it is joined to the rest of the path at compile
// time.
const std::string kSampleLibrary = EXAMPLES_DIR "/home/Music/iTunes/iTunes Music Library.xml";

// Runs the program on the sample library, named outright with -library instead of being placed in
// a home directory.
ProgramRun runOnSample(std::vector<std::string> arguments) {
  // The program's own name has to lead the argument list, so these words go in front of the
  // caller's.
  arguments.insert(arguments.begin(), {"trelmix", "-library", kSampleLibrary});
  return runProgram(TRELMIX_PATH, ProgramSetup{arguments, {}});
}

// Checks a playlist of the sample library in M3U form: its own order is kept, and a track it holds
// twice is written twice, as Electric Avenue Dreams is here.
TEST(OutputForms, M3uOfASamplePlaylist) {
  // The playlist is picked by its folder path, yet #PLAYLIST carries only its last name, Road
  // Trip.
  ProgramRun result = runOnSample({"--list", "-playlist", "Trips/Road Trip", "--m3u", "-pathfrom",
                                   "/Users/alex/Music/iTunes/iTunes Media", "-pathto", "/srv/music"});
  EXPECT_EQ(result.out,
            "#EXTM3U\n"
            "#PLAYLIST:Road Trip\n"
            "#EXTINF:315,The Voltage - Electric Avenue Dreams\n"
            "/srv/music/Music/The Voltage/High Tension/01 Electric Avenue Dreams.mp3\n"
            "#EXTINF:321,The Voltage - Midnight Run\n"
            "/srv/music/Music/The Voltage/High Tension/02 Midnight Run.m4a\n"
            "#EXTINF:223,Aurora Fields - Morning Light\n"
            "/srv/music/Music/Aurora Fields/Open Country/01 Morning Light.m4a\n"
            "#EXTINF:315,The Voltage - Electric Avenue Dreams\n"
            "/srv/music/Music/The Voltage/High Tension/01 Electric Avenue Dreams.mp3\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  // Two matching playlists: the first names the list; none: no name.
  result = runOnSample({"--list", "-playlist", "R*", "--m3u", "-name", "Rain*"});
  EXPECT_EQ(result.out,
            "#EXTM3U\n#PLAYLIST:Road Trip\n#EXTINF:129,Mara Quinn - Rain on Tin\n"
            "/Users/alex/Music/iTunes/iTunes Media/Music/Mara Quinn/Rain & Tin/02 Rain on Tin.m4a\n");
  EXPECT_EQ(runOnSample({"--list", "-playlist", "Nothing", "--m3u"}).out, "#EXTM3U\n");
}

// Checks templates and JSON on playlists, where %{path} is the chain of folder names, and the
// refusals that differ from those for tracks.
TEST(OutputForms, PlaylistsTakeTheFormsButM3u) {
  // Neither match is a folder, so %{Folder} is empty and the lines end in the space before it.
  ProgramRun result = runOnSample({"--playlists", "-playlist", "T*/R*", "-format", "%{Playlist ID} %{path} %{Folder}"});
  EXPECT_EQ(result.out, "3311 Trips/Road Trip \n3321 Trips/Rainy Days \n");
  // The pattern Trips matches the folder itself and not the playlists inside it.
  EXPECT_EQ(runOnSample({"--playlists", "-playlist", "Trips", "-format", "%{path}|%{Folder}"}).out, "Trips|true\n");
  // Still the first run: the one in between was not stored.
  EXPECT_EQ(result.status, 0);
  // A pattern without a slash also finds a playlist that lies in a folder.
  result = runOnSample({"--playlists", "-playlist", "Rainy Days", "--json"});
  // The first 24 characters reach just into the second key, enough to show that Name leads.
  EXPECT_EQ(result.out.substr(0, 24), "{\"Name\":\"Rainy Days\",\"Pl");
  EXPECT_NE(result.out.find(",\"Playlist Items\":[{\"Track ID\":"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.back(), '\n');
  // One line break in all, and it is the last character, so the playlist with its items fills a
  // single line.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);

  // Each row but the first and last adds a second fault to --m3u, and the other fault is the one
  // reported. The library is readable here, so the refusals stem from the words alone.
  const struct {
    std::vector<std::string> arguments;
    const char* err;
  } refusals[] = {
      {{"--playlists", "--m3u"}, "trelmix: --m3u lists tracks only\n"},
      {{"--playlists", "--m3u", "-format", "%{"}, "trelmix: -format, --json and --m3u cannot be combined\n"},
      {{"--playlists", "--m3u", "-pathto", "/"}, "trelmix: -pathfrom and -pathto go together\n"},
      {{"--playlists", "--m3u", "-format"}, "trelmix: -format needs a template\n"},
      {{"--playlists", "-format", "%{"}, "trelmix: -format: %{ without }\n"},
  };
  for (const auto& refusal : refusals) {
    result = runOnSample(refusal.arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, refusal.err);
    EXPECT_EQ(result.status, 2);
  }
}

}  // namespace
