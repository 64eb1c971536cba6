// --info: what a library file says of itself and what it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_runs.h"
#include "file_bytes.h"
#include "utf16_encode.h"

namespace {

const std::string kSample = EXAMPLES_DIR "/home/Music/iTunes/iTunes Music Library.xml";

// Smart and folder playlists, a track in the cloud, and no top-level key but
// the two lists.
const std::string kSmallLibrary = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Music Folder</key><string>file://localhost/Volumes/Music%20Disk/</string>
<key>Tracks</key><dict>
  <key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Here</string>
    <key>Location</key><string>file:///m/here.mp3</string></dict>
  <key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>In the cloud</string></dict>
  <key>3</key><dict><key>Track ID</key><integer>3</integer><key>Location</key><integer>3</integer></dict>
</dict>
<key>Playlists</key><array>
  <dict><key>Name</key><string>Library</string><key>Master</key><true/></dict>
  <dict><key>Name</key><string>Recent</string><key>Smart Info</key><data>AQ==</data></dict>
  <dict><key>Name</key><string>Box</string><key>Folder</key><true/></dict>
  <dict><key>Name</key><string>Not a box</string><key>Folder</key><false/></dict>
</array>
</dict></plist>
)";

TEST(Info, SaysWhatTheFileSaysOfItselfAndHolds) {
  TempDirectory home;
  // Runs that name no library find this one, as it lies where the program looks in the home
  // directory.
  home.write(kLibraryInHome, kSmallLibrary);
  const std::string userFile = home.path().string() + "/" + kLibraryInHome;
  // The address of the music folder is shown as the file has it, with the decoded path in brackets
  // after it.
  const std::string sampleLines =
      "File: " + kSample +
      "\n"
      "Format: XML\n"
      "Application Version: 12.9.5.5\n"
      "Date: 2024-03-02T18:41:07Z\n"
      "Library Persistent ID: 3F2A9C1D7E5B4A60\n"
      "Music Folder: file:///Users/alex/Music/iTunes/iTunes%20Media/ (/Users/alex/Music/iTunes/iTunes Media/)\n"
      "Tracks: 21 (1 without a file)\n"
      "Playlists: 8 (0 smart, 1 folders)\n";
  // In JSON the decoded path and the counts that stand in brackets in the text form get keys of
  // their own, and a count of 0 is still written.
  const std::string sampleJson =
      "{\"File\":\"" + kSample +
      "\",\"Format\":\"XML\",\"Application Version\":\"12.9.5.5\",\"Date\":\"2024-03-02T18:41:07Z\","
      "\"Library Persistent ID\":\"3F2A9C1D7E5B4A60\","
      "\"Music Folder\":\"file:///Users/alex/Music/iTunes/iTunes%20Media/\","
      "\"Music Folder Path\":\"/Users/alex/Music/iTunes/iTunes Media/\",\"Tracks\":21,\"Tracks Without File\":1,"
      "\"Playlists\":8,\"Smart Playlists\":0,\"Folders\":1}\n";
  // Track 2 has no Location and track 3 has one that is a number, so both count as without a file.
  // Of the four playlists, the one with Smart Info is smart and the one whose Folder is true is a
  // folder; Folder set to false does not count. Keys the file lacks get no line, and the host name
  // is dropped from the path.
  const std::string smallLines = "File: " + userFile +
                                 "\n"
                                 "Format: XML\n"
                                 "Music Folder: file://localhost/Volumes/Music%20Disk/ (/Volumes/Music Disk/)\n"
                                 "Tracks: 3 (2 without a file)\n"
                                 "Playlists: 4 (1 smart, 1 folders)\n";
  const std::string smallJson = "{\"File\":\"" + userFile +
                                "\",\"Format\":\"XML\",\"Music Folder\":\"file://localhost/Volumes/Music%20Disk/\","
                                "\"Music Folder Path\":\"/Volumes/Music Disk/\",\"Tracks\":3,\"Tracks Without "
                                "File\":2,\"Playlists\":4,\"Smart Playlists\":1,\"Folders\":1}\n";
  const std::string missing = "/nonexistent/library.xml";
  // Each row holds the arguments, the expected output and, where needed, the messages and the exit
  // status. A library that cannot be read ends with 1 and a wrong command line with 2, both
  // without output. An option that merely does not apply is reported and ignored, and the output
  // stays that of a plain run.
  expectRunsIn(
      home,
      {
          {{"--info", "-library", kSample}, sampleLines},
          {{"--info", "-library", kSample, "--json"}, sampleJson},
          {{"--info"}, smallLines},
          {{"-info", "1", "--json"}, smallJson},
          {{"--info", "-library", "/"}, "", "trelmix: /: Is a directory\n", 1},
          {{"--info", "-library", missing}, "", "trelmix: " + missing + ": No such file or directory\n", 1},
          {{"--info", "--library"}, "", "trelmix: --library takes no value; write -library FILE\n", 2},
          {{"--info", "--list"}, "", "trelmix: --info cannot be combined with another command\n", 2},
          {{"--stats", "--info", "-name", "x"}, "", "trelmix: --info cannot be combined with another command\n", 2},
          {{"--info", "-name", "x", "--all"},
           smallLines,
           "trelmix: -name does not apply to --info; ignored\n"
           "trelmix: --all does not apply to --info; ignored\n"},
      });
}

// A line break in the file's texts would begin a line of its own choosing.
TEST(Info, KeepsEachTextOfTheFileOnItsLine) {
  // Three ways to break a line: a plain line feed, the separator U+2028, and an escaped CR and LF
  // in the folder's address. The first two become one space each. The address keeps its escapes,
  // while its decoded path has two characters to replace and so shows two spaces.
  const std::string xml =
      "<plist version=\"1.0\"><dict><key>Application Version</key><string>1\nTracks: 99</string>"
      "<key>Library Persistent ID</key><string>A\u2028B</string>"
      "<key>Music Folder</key><string>file:///a%0D%0Ab/</string>"
      "<key>Tracks</key><dict/><key>Playlists</key><array/></dict></plist>";
  TempDirectory home;
  ProgramRun run = runWithLibrary(home, {"--info", "-library", "-"}, xml);
  EXPECT_EQ(
      run.out,
      "File: standard input\nFormat: XML\nApplication Version: 1 Tracks: 99\nLibrary Persistent ID: A B\n"
      "Music Folder: file:///a%0D%0Ab/ (/a  b/)\nTracks: 0 (0 without a file)\nPlaylists: 0 (0 smart, 0 folders)\n");
  EXPECT_EQ(run.err, "");
}

TEST(Info, NamesTheFormAndStandardInput) {
  const std::string xml = fileBytes(TESTDATA_DIR "/real-libraries/tracklist-music-1.0.6.xml");
  std::string declared = xml;
  // The declaration has to agree with the bytes once the text is turned into UTF-16. The 16 is the
  // length of the replaced attribute, quotes included. Were it absent, find would give npos and
  // replace would throw.
  declared.replace(declared.find("encoding=\"UTF-8\""), 16, "encoding=\"UTF-16\"");
  // The same library in four forms. One UTF-16 form starts with a byte order mark and the other
  // has none, yet both must be recognised and named alike.
  const struct {
    std::string bytes;
    std::string format;
  } forms[] = {
      {xml, "XML"},
      {fileBytes(TESTDATA_DIR "/libraries/tracklist-music-1.0.6.bplist"), "binary"},
      {withBom(toUtf16(declared, false), false), "XML (UTF-16)"},
      {toUtf16(declared, true), "XML (UTF-16)"},
  };
  TempDirectory home;
  const std::string original = runWithLibrary(home, {"--info", "-library", "-"}, xml).out;
  // The first 33 characters are the 21 of the File line and the 12 of the Format line. This makes
  // sure that the first match replaced below is the format's name and not some text from the
  // library.
  ASSERT_EQ(original.substr(0, 33), "File: standard input\nFormat: XML\n");
  for (const auto& form : forms) {
    ProgramRun run = runWithLibrary(home, {"--info", "-library", "-"}, form.bytes);
    std::string expected = original;
    // Only the three letters of the name are exchanged, so every other line must be the same in
    // each form.
    expected.replace(expected.find("XML\n"), 3, form.format);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
