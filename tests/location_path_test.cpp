// The file paths of Locations, as real exports write them, and the moving of
// paths to another folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/path_form.h"
#include "query/location_path.h"

namespace {

// A drive's path as the system writes it: on Windows with backslashes.
std::string onThisSystem(std::string path) {
  if (plist::kWindowsPaths && plist::startsWithDriveRoot(path)) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

TEST(LocationPath, DecodesFileUrlsAndKeepsOthers) {
  const struct {
    const char* location;
    const char* path;
  } cases[] = {
      // iTunes 9 to 11 on macOS
      {"file://localhost/Users/jon/Music/iTunes/iTunes%20Media/Music/Biosphere/Cirque/01%20Nook%20&%20Cranny.mp3",
       "/Users/jon/Music/iTunes/iTunes Media/Music/Biosphere/Cirque/01 Nook & Cranny.mp3"},
      {"file://localhost/Users/jon/Music/iTunes/iTunes%20Media/Music/Orbital/Orbital%202/"
       "09%20Halcyon%20+%20On%20+%20On.mp3",
       "/Users/jon/Music/iTunes/iTunes Media/Music/Orbital/Orbital 2/09 Halcyon + On + On.mp3"},
      // iTunes 12 and Music.app; NFD names keep their combining marks
      {"file:///Users/gvollink/Music/iTunes/iTunes%20Media/Music/DJ%20Mike%20Llama/WinAmp%20Software/"
       "Llama%20Whippin'%20Intro.mp3",
       "/Users/gvollink/Music/iTunes/iTunes Media/Music/DJ Mike Llama/WinAmp Software/Llama Whippin' Intro.mp3"},
      {"file:///Users/rgrimm/Music/Music/Beyonce%CC%81/HOMECOMING_%20THE%20LIVE%20ALBUM/02%20Crazy.m4a",
       "/Users/rgrimm/Music/Music/Beyonce\xCC\x81/HOMECOMING_ THE LIVE ALBUM/02 Crazy.m4a"},
      {"file:///Volumes/Data/Music/a%C3%A9.mp3", "/Volumes/Data/Music/a\xC3\xA9.mp3"},
      // iTunes for Windows: drives and network shares
      {"file://localhost/C:/Users/ana/Music/iTunes/a%20b.mp3", "C:/Users/ana/Music/iTunes/a b.mp3"},
      {"file:///D:/Music/a.mp3", "D:/Music/a.mp3"},
      {"file://localhost//server/share/a.mp3", "//server/share/a.mp3"},
      {"file://nas/music/a.mp3", "//nas/music/a.mp3"},
      // percent signs that encode nothing stand; escapes are read byte for byte
      {"file:///a/100%25%20pure%zz%4", "/a/100% pure%zz%4"},
      {"file:///C:", "/C:"},
      {"file://localhost", "//localhost"},
      // not a file: a podcast episode, a stream
      {"http://a1135.g.akamai.net/f/podcast/gtlo.mp3?CPROG=PCAST&MARKET=NEWYORK-NY",
       "http://a1135.g.akamai.net/f/podcast/gtlo.mp3?CPROG=PCAST&MARKET=NEWYORK-NY"},
      {"https://example.org/a%20b.mp3", "https://example.org/a%20b.mp3"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(locationPath(c.location), onThisSystem(c.path)) << c.location;
  EXPECT_EQ(locationPath("file:///a/%2Fb%00c"), std::string("/a//b\0c", 7));
}

TEST(PathRewrite, ReplacesWholeLeadingFolders) {
  const struct {
    const char* from;
    const char* to;
    const char* path;
    const char* rewritten;
  } cases[] = {
      {"/Users/ana/Music", "/mnt/music", "/Users/ana/Music/a/b.mp3", "/mnt/music/a/b.mp3"},
      {"/Users/ana/Music", "/mnt/music", "/Users/ana/Music", "/mnt/music"},
      {"/Users/ana/Music", "/mnt/music", "/Users/ana/Musicals/a.mp3", "/Users/ana/Musicals/a.mp3"},
      {"/Users/ana/Music", "/mnt/music", "/Users/ana", "/Users/ana"},
      {"/Users/ana/Music", "/mnt/music", "/x/Users/ana/Music/a.mp3", "/x/Users/ana/Music/a.mp3"},
      {"/Users/ana/Mu/", "/mnt/", "/Users/ana/Mu/a.mp3", "/mnt/a.mp3"},
      {"C:/Users/ana/Music", "/home/ana/Music", "C:/Users/ana/Music/a.mp3", "/home/ana/Music/a.mp3"},
      {"/a", "", "/a/b", "/b"},
      // trailing slashes on either folder neither drop nor double a separator
      {"C:/Users/Matt/Music/", "/sdcard/Music", "C:/Users/Matt/Music/Norah Jones/a.mp3",
       "/sdcard/Music/Norah Jones/a.mp3"},
      {"C:/Users/Matt/Music", "/sdcard/Music/", "C:/Users/Matt/Music/Norah Jones/a.mp3",
       "/sdcard/Music/Norah Jones/a.mp3"},
      {"/a//", "/b", "/a/x", "/b/x"},
      {"/a/", "/b", "/ab", "/ab"},
      {"/Users", "/", "/Users/ana/a.mp3", "/ana/a.mp3"},
      {"/Users", "/", "/Users", "/"},
      {"/", "/mnt", "/a/b", "/mnt/a/b"},
      {"/", "/mnt", "C:/a", "C:/a"},
      {"/", "/", "/a", "/a"},
      // an empty path is no folder's
      {"/", "/mnt", "", ""},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    PathRewrite(c.from, c.to).apply(path);
    EXPECT_EQ(path, c.rewritten) << c.from << " -> " << c.to << " on " << c.path;
  }
  std::string untouched = "/Users/ana/Music/a.mp3";
  PathRewrite().apply(untouched);
  EXPECT_EQ(untouched, "/Users/ana/Music/a.mp3");
}

TEST(PathRewrite, TellsAPrefixThatMatchedNoPath) {
  const struct {
    const char* from;
    std::vector<std::string> paths;
    bool matchedNone;
  } cases[] = {
      {"/Users/ana/Music", {"/Users/ana/Music/a.mp3", "/Volumes/b.mp3"}, false},
      // Windows ignores the case of ASCII letters, and takes either slash
      {"/users/ana/music", {"/Users/ana/Music/a.mp3", "/Volumes/b.mp3"}, !plist::kWindowsPaths},
      {"C:\\Users", {"C:/Users/a.mp3"}, !plist::kWindowsPaths},
      {"/Users", {"http://example.org/a.mp3"}, true},
      // no path at all: nothing to say
      {"/Users", {}, false},
      {"/Users", {""}, false},
  };
  for (const auto& c : cases) {
    PathRewrite rewrite(c.from, "/mnt");
    for (std::string path : c.paths) rewrite.apply(path);
    EXPECT_EQ(rewrite.matchedNone(), c.matchedNone) << c.from << " on " << testing::PrintToString(c.paths);
  }
  std::string path = "/a";
  PathRewrite none;
  none.apply(path);
  EXPECT_FALSE(none.matchedNone());
}

}  // namespace
