/*
 * Checks how libraries are loaded, how patterns match and how queries pick tracks and playlists,
 * using small XML documents put together as strings. Each document is written to a temporary
 * directory and read back by path. Load tests go through an instance and look at its record
 * arrays, while queries go through static functions that take a set of parameters. A listing of
 * playlists arrives one by one at a sink, which hands each to a callback. Two tests hold a record
 * beyond the library or query it came from.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QXiTunesLibrary.h"
#include "temp_directory.h"

namespace {

// Gives a track that the loader keeps, since it has both a name and a location; an entry lacking
// either is dropped. The name goes in unescaped, so it must not contain characters that are
// special in XML.
std::string track(const std::string& id, const std::string& name) {
  return "<dict><key>Track ID</key><integer>" + id + "</integer><key>Name</key><string>" + name +
         "</string><key>Location</key><string>file:///" + name + "</string></dict>";
}

// The document goes inside the plist element that expectLoad adds. Names and IDs are parallel
// lists with one place per kept record, so a dropped track appears in neither.
struct LoadCase {
  const char* what;
  std::string document;
  std::vector<std::string> trackNames;  // in the order of the records
  std::vector<std::int32_t> trackIDs;
  std::size_t playlists;
};

void expectLoad(const LoadCase& c) {
  SCOPED_TRACE(c.what);
  TempDirectory dir;
  QXiTunesLibrary lib;
  auto failure = lib.loadEverythingFromFile(dir.write("library.xml", "<plist>" + c.document + "</plist>"));
  ASSERT_FALSE(failure) << failure->reason;
  // After a successful load both arrays exist, even where the document has neither key; null
  // stands for nothing loaded.
  ASSERT_NE(lib.tracks(), nullptr);
  ASSERT_NE(lib.playlists(), nullptr);
  std::vector<std::string> names;
  std::vector<std::int32_t> ids;
  for (const auto& record : *lib.tracks()) {
    names.emplace_back(*record->trackName());
    ids.push_back(record->trackID());
  }
  EXPECT_EQ(names, c.trackNames);
  EXPECT_EQ(ids, c.trackIDs);
  EXPECT_EQ(lib.playlists()->size(), c.playlists);
}

TEST(LibraryLoad, BuildsTheRecords) {
  // Of the tracks 30, 10 and 20 the middle one has no name and is dropped, leaving 30 and 20 in
  // document order and not by number. Keys 1, 2 and 1 again make two entries, the first of which
  // now holds the track named later. A playlist element may be of another kind: a dictionary, a
  // text and an empty dictionary make three records.
  const LoadCase cases[] = {
      LoadCase{"neither key", "<dict><key>Other</key><string>x</string></dict>", {}, {}, 0},
      LoadCase{"both empty", "<dict><key>Tracks</key><dict/><key>Playlists</key><array/></dict>", {}, {}, 0},
      LoadCase{
          "tracks in document order, rejected ones dropped",
          "<dict><key>Tracks</key><dict><key>30</key>" + track("30", "c") +
              "<key>10</key><dict><key>Track ID</key><integer>10</integer><key>Location</key><string>L</string></dict>"
              "<key>20</key>" +
              track("20", "b") + "</dict></dict>",
          {"c", "b"},
          {30, 20},
          0},
      LoadCase{"the ID comes from the entry, not its key, and may repeat",
               "<dict><key>Tracks</key><dict><key>1</key>" + track("7", "x") + "<key>2</key>" + track("7", "y") +
                   "</dict></dict>",
               {"x", "y"},
               {7, 7},
               0},
      LoadCase{"a repeated key keeps its first place with its last value",
               "<dict><key>Tracks</key><dict><key>1</key>" + track("1", "first") + "<key>2</key>" + track("2", "two") +
                   "<key>1</key>" + track("1", "later") + "</dict></dict>",
               {"later", "two"},
               {1, 2},
               0},
      LoadCase{"entries that are no dictionary are skipped",
               "<dict><key>Tracks</key><dict><key>1</key><string>x</string><key>2</key>" + track("2", "b") +
                   "<key>3</key><array/></dict></dict>",
               {"b"},
               {2},
               0},
      LoadCase{"tracks of another kind count as absent",
               "<dict><key>Tracks</key><array>" + track("1", "a") + "</array></dict>",
               {},
               {},
               0},
      LoadCase{"playlists of another kind count as absent",
               "<dict><key>Playlists</key><dict><key>a</key><dict/></dict></dict>",
               {},
               {},
               0},
      LoadCase{"every playlist element gives a record",
               "<dict><key>Playlists</key><array><dict><key>Name</key><string>p</string></dict>"
               "<string>odd</string><dict/></array></dict>",
               {},
               {},
               3},
  };
  for (const LoadCase& c : cases) expectLoad(c);
}

// Null bytes mean a path at which no file is made, while the empty text makes a file of no length;
// the two fail for different reasons.
struct FailureCase {
  const char* what;
  const char* bytes;  // nothing: no file at all
  std::string reason;
};

TEST(LibraryLoad, ReportsFilesItCannotLoad) {
  const FailureCase cases[] = {
      {"missing", nullptr, std::strerror(ENOENT)},
      {"empty", "", "line 1, column 1: empty document"},
      {"malformed", "<plist>\n<dict>\n\t<key>Tracks</key>\n\t<dict></array>\n</dict></plist>",
       "line 4, column 8: closing tag does not match"},
      {"array at the top", "<plist><array><dict/></array></plist>", "top level is not a dictionary"},
      {"text at the top", "<plist><string>Tracks</string></plist>", "top level is not a dictionary"},
  };
  for (const FailureCase& c : cases) {
    TempDirectory dir;
    std::string path = c.bytes ? dir.write("library.xml", c.bytes) : (dir.path() / "library.xml").string();
    QXiTunesLibrary lib;
    auto failure = lib.loadEverythingFromFile(path);
    ASSERT_TRUE(failure) << c.what;
    EXPECT_EQ(failure->file, path) << c.what;
    EXPECT_EQ(failure->reason, c.reason) << c.what;
    EXPECT_EQ(lib.tracks(), nullptr) << c.what;
    EXPECT_EQ(lib.playlists(), nullptr) << c.what;
  }
}

TEST(LibraryLoad, ADirectoryIsNoLibrary) {
  TempDirectory dir;
  auto failure = QXiTunesLibrary().loadEverythingFromFile(dir.path().string());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->reason, std::strerror(EISDIR));
}

TEST(LibraryLoad, AFailedLoadKeepsWhatWasLoaded) {
  TempDirectory dir;
  QXiTunesLibrary lib;
  ASSERT_FALSE(lib.loadEverythingFromFile(
      dir.write("library.xml", "<plist><dict><key>Tracks</key><dict><key>1</key>" + track("1", "kept") +
                                   "</dict><key>Playlists</key><array><dict/></array></dict></plist>")));
  // Holding the arrays lets the checks below compare pointers. The very same arrays must remain,
  // not equal ones built anew, and the old ones cannot have been freed and their addresses used
  // again.
  auto tracks = lib.tracks();
  auto playlists = lib.playlists();
  EXPECT_TRUE(lib.loadEverythingFromFile((dir.path() / "missing.xml").string()));
  EXPECT_EQ(lib.tracks(), tracks);
  EXPECT_EQ(lib.playlists(), playlists);
  ASSERT_EQ(lib.tracks()->size(), 1u);
  EXPECT_EQ(*lib.tracks()->front()->trackName(), "kept");
}

struct MatchCase {
  const char* str;
  const char* pattern;
  bool matches;
};

// The loader keeps its records in one block: a record still held must keep
// the block and the document alive after the library and its array are gone.
// A large library's records are made in slices at once: still every kept
// record in document order, whichever slice it fell in, and the rejected
// ones dropped.
TEST(LibraryLoad, BuildsTheRecordsOfALargeLibrary) {
  LoadCase large{"a large library", "<dict><key>Tracks</key><dict>", {}, {}, 0};
  for (int id = 1; id <= 40000; ++id) {
    const std::string key = std::to_string(id);
    // Every seventh track has neither name nor location and is dropped: 5,714 of the 40,000, which
    // leaves 34,286. The gaps are spread over the whole library, so they fall into each slice of
    // any size worth the name.
    if (id % 7 == 0) {
      large.document += "<key>" + key + "</key><dict><key>Track ID</key><integer>" + key + "</integer></dict>";
      continue;
    }
    large.document += "<key>" + key + "</key>" + track(key, "t" + key);
    large.trackNames.push_back("t" + key);
    large.trackIDs.push_back(id);
  }
  large.document += "</dict></dict>";
  expectLoad(large);
}

TEST(LibraryLoad, ARecordOutlivesItsLibrary) {
  TempDirectory dir;
  std::shared_ptr<QXiTunesTrack> kept;
  {
    QXiTunesLibrary lib;
    ASSERT_FALSE(lib.loadEverythingFromFile(
        dir.write("library.xml", "<plist><dict><key>Tracks</key><dict><key>1</key>" + track("1", "one") +
                                     "<key>2</key>" + track("2", "two") + "</dict></dict></plist>")));
    // The second record is held while the library and its array go at the end of this scope.
    // Reading its ID and texts afterwards needs both the record and the document behind it.
    kept = lib.tracks()->at(1);
  }
  EXPECT_EQ(kept->trackID(), 2);
  EXPECT_EQ(kept->trackName(), "two");
  EXPECT_EQ(kept->trackPathURL(), "file:///two");
}

TEST(StringMatchesPattern, IsAWholeStringShellMatchIgnoringAsciiCase) {
  // In UTF-8 É is C3 89 and é is C3 A9; bytes outside ASCII are compared as they are, so the two
  // differ although the letters before them fold. A question mark takes one byte, hence two for é.
  // Bytes that are no valid UTF-8 still match a star, and a backslash makes the star after it
  // literal. Case folds within brackets too: Cat fits [bc]at.
  const MatchCase cases[] = {
      {"Love", "love", true},
      {"LOVE", "love", true},
      {"Love Song", "love", false},
      {"Love Song", "love*", true},
      {"Endless Love Song", "*SONG*", true},
      {"Café", "Caf?", false},  // é is two bytes
      {"Café", "Caf??", true},
      {"CAFÉ", "café", false},  // only ASCII letters fold
      {"CAFé", "café", true},
      {"AC/DC", "AC?DC", true},  // the slash is an ordinary character
      {".hidden", "*", true},    // and so is a leading period
      {".hidden", "?hidden", true},
      {"", "*", true},
      {"\xff\xfe", "*", true},
      {"", "", true},
      {"a", "", false},
      {"*", "\\*", true},
      {"a", "\\*", false},
      {"Cat", "[bc]at", true},
      {"cat", "[!c]at", false},
      {"100% Pure", "*%*", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(QXiTunesLibrary::stringMatchesPattern(c.str, c.pattern), c.matches)
        << '"' << c.str << "\" ~ \"" << c.pattern << '"';
  }
}

// Tracks and playlists that show each rule of resolving items and paths:
// a repeated Track ID, a track without Location, items that name nothing,
// folders, cycles, missing parents and persistent IDs given twice.
std::string playlistLibrary() {
  // Builds one playlist. Its name is passed as a whole piece of XML and not as bare text, so that
  // a playlist can have a name that is no text. An empty persistent ID or parent leaves that key
  // out altogether.
  auto playlist = [](int id, const std::string& name, const std::string& persistent, const std::string& parent,
                     const std::string& items) {
    std::string entry = "<dict><key>Playlist ID</key><integer>" + std::to_string(id) + "</integer>" + name;
    if (!persistent.empty()) entry += "<key>Playlist Persistent ID</key><string>" + persistent + "</string>";
    if (!parent.empty()) entry += "<key>Parent Persistent ID</key><string>" + parent + "</string>";
    return entry + "<key>Playlist Items</key><array>" + items + "</array></dict>";
  };
  auto name = [](const std::string& text) { return "<key>Name</key><string>" + text + "</string>"; };
  auto item = [](const std::string& id) { return "<dict><key>Track ID</key><integer>" + id + "</integer></dict>"; };
  // Trips holds Mix, Rain and playlist 16, whose name is an integer. Loop A and Loop B are each
  // other's parent, Self is its own, and Orphan's parent is nowhere. Twin and Twin too share the
  // persistent ID D, which Child names as its parent. Track 3 lacks a location and so gives no
  // record, and the entries under keys 4 and 5 both carry Track ID 4.
  return "<plist><dict><key>Tracks</key><dict>"
         "<key>1</key>" +
         track("1", "one") +
         "<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>two</string>"
         "<key>Album</key><string>A</string><key>Location</key><string>L</string></dict>"
         "<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>three</string></dict>"
         "<key>4</key>" +
         track("4", "four") + "<key>5</key>" + track("4", "four again") + "</dict><key>Playlists</key><array>" +
         playlist(10, name("Mix"), "M", "T",
                  item("2") + item("1") + item("2") + item("99") + item("3") +
                      "<dict><key>Track ID</key><string>1</string></dict><integer>1</integer>" + item("4")) +
         playlist(11, name("Trips"), "T", "", "") + playlist(12, name("Rain"), "R", "T", item("1")) +
         "<string>no playlist</string>" + playlist(13, name("Loop A"), "LA", "LB", "") +
         playlist(14, name("Loop B"), "LB", "LA", "") + playlist(15, name("Self"), "S", "S", item("4")) +
         playlist(16, "<key>Name</key><integer>5</integer>", "", "T", item("1") + item("1")) +
         playlist(17, name("Orphan"), "O", "gone", "") + playlist(18, name("Twin"), "D", "", "") +
         playlist(19, name("Twin too"), "D", "", "") + playlist(20, name("Child"), "C", "D", item("2")) +
         "</array></dict></plist>";
}

// Name and album default to a star, which even a track without an album passes, so a case states
// them just when it tests the track filters.
struct PlaylistQueryCase {
  std::string playlist;
  std::vector<std::string> tracks;  // the names listed, in order
  std::string name = "*";
  std::string album = "*";
};

// Hands each playlist of the playlists listing to `each`, which says whether
// the listing goes on.
class PlaylistVisits final : public ListingSink {
 public:
  explicit PlaylistVisits(std::function<bool(const QXiTunesPlaylistSummary&)> each) : each_(std::move(each)) {}
  void writeTrack(const QXiTunesTrack&) override { ADD_FAILURE() << "a track in a listing of playlists"; }
  // The callback's answer is stored and then given out by writesSucceeded(), so a visitor that
  // answers false looks to the listing like a sink whose write failed.
  void writePlaylist(const QXiTunesPlaylistSummary& summary) override { goesOn_ = each_(summary); }
  void writeBatch(std::string_view) override {}
  void warn(std::string_view) override {}
  void note(std::string_view) override {}
  bool writesSucceeded() const override { return goesOn_; }

 private:
  std::function<bool(const QXiTunesPlaylistSummary&)> each_;
  bool goesOn_ = true;
};

std::optional<QXiTunesLoadFailure> visitPlaylists(QXiTunesListingParameters params,
                                                  std::function<bool(const QXiTunesPlaylistSummary&)> each) {
  params.listed = QXiTunesListingParameters::Listed::Playlists;
  PlaylistVisits sink(std::move(each));
  return QXiTunesLibrary::listWithParameters(params, sink);
}

TEST(LibraryQuery, ListsThePlaylistsTracksInTheirOrder) {
  TempDirectory dir;
  const std::string file = dir.write("library.xml", playlistLibrary());
  const PlaylistQueryCase cases[] = {
      // Repeats kept; dangling, rejected and malformed items skipped; a
      // repeated Track ID names its first record.
      {"mix", {"two", "one", "two", "four"}},
      {"Self", {"four"}},
      // By path when the pattern holds a slash: every playlist under Trips.
      {"Trips/*", {"two", "one", "two", "four", "one", "one", "one"}},
      {"Trips/", {"one", "one"}},
      {"Rain", {"one"}},
      {"Trips/Rain", {"one"}},
      {"*/Rain", {"one"}},
      // The whole path, however the pattern reaches its end.
      {"rips/Rain", {}},
      {"Trips/Rai", {}},
      {"*ips/Rain", {"one"}},
      {"*x/Rain", {}},
      {"[st]rips/R\\ain", {"one"}},
      {"T*/R?in", {"one"}},
      {"Twin/Child", {"two"}},
      {"Twin too/Child", {}},
      {"", {"one", "one"}},  // a name that is no text matches as the empty text
      {"nothing", {}},
      // The track filters apply to each listed track.
      {"Mix", {"two", "two"}, "t*"},
      {"*", {"two", "two", "two"}, "*", "a"},
  };
  for (const PlaylistQueryCase& c : cases) {
    SCOPED_TRACE(c.playlist);
    QXiTunesListingParameters params;
    params.library = file;
    params.playlist = c.playlist;
    params.name = c.name;
    params.album = c.album;
    auto results = QXiTunesLibrary::resultsWithParameters(params);
    ASSERT_TRUE(std::holds_alternative<QXiTunesLibrary::TrackArray>(results));
    std::vector<std::string> names;
    for (const auto& record : std::get<QXiTunesLibrary::TrackArray>(results)) names.emplace_back(*record->trackName());
    EXPECT_EQ(names, c.tracks);
  }
}

TEST(LibraryQuery, GivesEachPlaylistItsPathAndTrackCount) {
  TempDirectory dir;
  QXiTunesListingParameters params;
  params.library = dir.write("library.xml", playlistLibrary());
  params.name = "no track has this name";  // plays no part here
  struct Summary {
    std::int32_t id;
    std::string path;
    std::size_t tracks;
    bool operator==(const Summary&) const = default;
  };
  auto summaries = [&params] {
    std::vector<Summary> all;
    auto failure = visitPlaylists(params, [&all](const QXiTunesPlaylistSummary& s) {
      all.push_back({s.playlist->entry().objectForKey("Playlist ID").intValue(), s.path(), s.trackCount});
      return true;
    });
    EXPECT_FALSE(failure);
    return all;
  };
  // A path stops before it would meet a playlist a second time: Loop A shows Loop B once, and Self
  // just itself. A missing parent ends the path as having none does. Child goes under Twin, the
  // first with the shared ID. Playlist 16 counts as having an empty name, hence its closing slash.
  // The counts cover items that name a kept track, repeats included, so four of Mix's eight.
  EXPECT_EQ(summaries(), (std::vector<Summary>{{10, "Trips/Mix", 4},
                                               {11, "Trips", 0},
                                               {12, "Trips/Rain", 1},
                                               {13, "Loop B/Loop A", 0},
                                               {14, "Loop A/Loop B", 0},
                                               {15, "Self", 1},
                                               {16, "Trips/", 2},
                                               {17, "Orphan", 0},
                                               {18, "Twin", 0},
                                               {19, "Twin too", 0},
                                               {20, "Twin/Child", 1}}));
  params.playlist = "t*";
  EXPECT_EQ(summaries(), (std::vector<Summary>{{11, "Trips", 0}, {18, "Twin", 0}, {19, "Twin too", 0}}));
  params.playlist = "trips/*";
  EXPECT_EQ(summaries(), (std::vector<Summary>{{10, "Trips/Mix", 4}, {12, "Trips/Rain", 1}, {16, "Trips/", 2}}));
}

// Each playlist of a long chain the folder of the next, named a, b, a, ...:
// a path is walked no further than the pattern needs, without recursion, and
// holds at most the 1,000 nearest names.
TEST(LibraryQuery, FindsPlaylistsInADeepChainOfFolders) {
  constexpr int kDepth = 10000;
  std::string document =
      "<plist><dict><key>Tracks</key><dict><key>1</key>" + track("1", "one") + "</dict><key>Playlists</key><array>";
  // Playlist i lies in playlist i - 1; even ones are named a, odd ones b. Playlist 0 has no parent
  // and tops the chain.
  for (int i = 0; i < kDepth; ++i) {
    document += "<dict><key>Name</key><string>" + std::string(i % 2 == 0 ? "a" : "b") +
                "</string><key>Playlist ID</key><integer>" + std::to_string(i) +
                "</integer><key>Playlist Persistent ID</key><string>" + std::to_string(i) + "</string>";
    if (i > 0) document += "<key>Parent Persistent ID</key><string>" + std::to_string(i - 1) + "</string>";
    document += "<key>Playlist Items</key><array><dict><key>Track ID</key><integer>1</integer></dict></array></dict>";
  }
  TempDirectory dir;
  QXiTunesListingParameters params;
  params.library = dir.write("library.xml", document + "</array></dict></plist>");
  // Each playlist holds one item naming the one track, so the number of tracks listed is the
  // number of playlists matched.
  auto listed = [&params](const std::string& pattern) {
    params.playlist = pattern;
    return std::get<QXiTunesLibrary::TrackArray>(QXiTunesLibrary::resultsWithParameters(params)).size();
  };
  // Without a star the pattern fixes the path from the top, so a/b fits just playlist 1 and a/?/a
  // just playlist 2.
  EXPECT_EQ(listed("a/b"), 1u);
  EXPECT_EQ(listed("a/?/a"), 1u);
  // The odd playlists from 3 to 9999 end in b, a, b. They are 4,999, the 5,000 odd ones less
  // playlist 1, whose path is too short.
  EXPECT_EQ(listed("*b/a/b"), std::size_t{kDepth / 2 - 1});  // 3, 5, 7, ...

  params.playlist = "b";
  std::string deepest;
  std::size_t visited = 0;
  EXPECT_FALSE(visitPlaylists(params, [&](const QXiTunesPlaylistSummary& s) {
    if (++visited == kDepth / 2) deepest = s.path();
    return true;
  }));
  // Its 1,000 nearest names, from playlist 9,000 on.
  std::string expected = "a";
  // Playlist 9000 is even and gives the first a; the loop adds 9001 to 9999, which are 999 names
  // more.
  for (int i = kDepth - 999; i < kDepth; ++i) expected += i % 2 == 0 ? "/a" : "/b";
  EXPECT_EQ(deepest, expected);
}

// A summary handed out keeps its playlist, and the playlist's document,
// valid after the query has ended.
TEST(LibraryQuery, APlaylistOutlivesItsQuery) {
  TempDirectory dir;
  QXiTunesListingParameters params;
  params.library = dir.write("library.xml", playlistLibrary());
  params.playlist = "Self";
  std::shared_ptr<QXiTunesPlaylist> kept;
  EXPECT_FALSE(visitPlaylists(params, [&kept](const QXiTunesPlaylistSummary& s) {
    kept = s.playlist;
    return true;
  }));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->plName().text(), "Self");
  EXPECT_EQ(std::vector<std::int32_t>(kept->itemTrackIDs().begin(), kept->itemTrackIDs().end()),
            std::vector<std::int32_t>{4});
}

TEST(LibraryQuery, NamesTheFileItCannotLoad) {
  TempDirectory dir;
  QXiTunesListingParameters params;
  params.library = (dir.path() / "missing.xml").string();
  params.playlist = "*";
  // The file fails to load before a playlist can be found, so a call of this visitor is itself a
  // failure.
  auto visited = [](const QXiTunesPlaylistSummary&) {
    ADD_FAILURE() << "a playlist of a file that cannot be loaded";
    return true;
  };
  // A track query returns its failure in a variant and a playlist listing returns it as an
  // optional; both must name the same file and reason.
  for (auto failure : {std::get<QXiTunesLoadFailure>(QXiTunesLibrary::resultsWithParameters(params)),
                       *visitPlaylists(params, visited)}) {
    EXPECT_EQ(failure.file, *params.library);
    EXPECT_EQ(failure.reason, std::strerror(ENOENT));
  }
}

}  // namespace
