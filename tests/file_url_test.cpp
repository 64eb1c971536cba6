// file: URLs of rewritten paths: the form each kind of path takes, and the
// path that locationPath() reads back from each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "export/file_url.h"
#include "platform/path_form.h"
#include "query/location_path.h"

namespace {

// A drive's path as the system writes it: on Windows with backslashes.
std::string onThisSystem(std::string path) {
  // Only a path that starts at a drive's root changes, and only on Windows. A path such as
  // //nas/share/a.mp3 keeps its slashes there too.
  if (plist::kWindowsPaths && plist::startsWithDriveRoot(path)) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The original URL decides only whether localhost is written: a path that begins with two slashes
// brings its own host, and nas replaces localhost. Encoding goes byte by byte, so the lone byte
// E9, which is not valid UTF-8, becomes %E9 and reads back unchanged.
TEST(FileUrl, WritesEachKindOfPathAsAUrlThatReadsBackToIt) {
  const struct {
    const char* path;
    const char* original;
    const char* url;
  } cases[] = {
      {"/media/music/a.mp3", "file:///Users/a/Music/a.mp3", "file:///media/music/a.mp3"},
      {"/media/music/a.mp3", "file://localhost/Users/a/Music/a.mp3", "file://localhost/media/music/a.mp3"},
      {"/", "file:///Users/a", "file:///"},
      {"//nas/share/Music/a.mp3", "file:///Users/a/a.mp3", "file://nas/share/Music/a.mp3"},
      {"//nas/share/a.mp3", "file://localhost/Users/a/a.mp3", "file://nas/share/a.mp3"},
      {"C:/Users/Matt/Music/a.mp3", "file:///Users/a/a.mp3", "file:///C:/Users/Matt/Music/a.mp3"},
      {"C:/Music/a.mp3", "file://localhost/C:/Old/a.mp3", "file://localhost/C:/Music/a.mp3"},
      {"/m/Norah Jones/Come Away.m4a", "file:///x", "file:///m/Norah%20Jones/Come%20Away.m4a"},
      {"/m/100% pure #1 ?.mp3", "file:///x", "file:///m/100%25%20pure%20%231%20%3F.mp3"},
      {"/m/Sigur Rós/ágætis.flac", "file:///x", "file:///m/Sigur%20R%C3%B3s/%C3%A1g%C3%A6tis.flac"},
      {"/m/-._~!$&'()*+,;=:@/a", "file:///x", "file:///m/-._~!$&'()*+,;=:@/a"},
      {"/m/\"<>^`{|}[]\x7F", "file:///x", "file:///m/%22%3C%3E%5E%60%7B%7C%7D%5B%5D%7F"},
      {"/m/tab\tline\nnul", "file:///x", "file:///m/tab%09line%0Anul"},
      {"/m/\xE9t\xE9", "file:///x", "file:///m/%E9t%E9"},
  };
  for (const auto& c : cases) {
    // The optional has to be checked before it is dereferenced below.
    std::optional<std::string> url = fileUrl(c.path, c.original);
    ASSERT_TRUE(url) << c.path;
    EXPECT_EQ(*url, c.url) << c.path;
    EXPECT_EQ(locationPath(*url), onThisSystem(c.path)) << *url;
    // The system's own spelling of the path must give the same URL as the one with slashes.
    EXPECT_EQ(fileUrl(onThisSystem(c.path), c.original), url) << c.path;
  }
  // A backslash is a slash on Windows, where no name holds one.
  EXPECT_EQ(fileUrl("/m/a\\b", "file:///x"), plist::kWindowsPaths ? "file:///m/a/b" : "file:///m/a%5Cb");
  // A bare drive gains a slash and reads back as d:/ and not d:, so it cannot stand in the table,
  // where the path must come back the same.
  EXPECT_EQ(fileUrl("d:", "file:///x"), "file:///d:/");
  EXPECT_EQ(locationPath("file:///d:/"), onThisSystem("d:/"));
  // The length 6 is given because a plain C string, like those in the table, would end at the NUL
  // after a.
  std::string withNul("/m/a\0b", 6);
  EXPECT_EQ(fileUrl(withNul, "file:///x"), "file:///m/a%00b");
  EXPECT_EQ(locationPath("file:///m/a%00b"), withNul);
}

// isUrlPath() and fileUrl() must agree: what the first rejects gives no URL. C:a is rejected
// because no slash follows the colon, and 1:/a because a drive is a letter. C: alone passes.
TEST(FileUrl, NamesNoPathThatIsNeitherAbsoluteNorOnADrive) {
  for (const char* path : {"", "music/a.mp3", "./a", "C", "C:a", "1:/a", "~/Music"}) {
    EXPECT_FALSE(isUrlPath(path)) << path;
    EXPECT_FALSE(fileUrl(path, "file:///x")) << path;
  }
  for (const char* path : {"/", "/a", "//host", "C:", "c:/", "Z:/Music"}) EXPECT_TRUE(isUrlPath(path)) << path;
}

}  // namespace
