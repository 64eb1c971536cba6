// --plist's document: the player's own files written back byte for byte when
// everything is chosen, every library read back the same, and what a
// listing leaves out, moves or cannot carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "export/file_url.h"
#include "export/library_plist.h"
#include "library_files.h"
#include "one_core.h"
#include "plist/plist_reader.h"
#include "plist_compare.h"
#include "plist_fixture.h"
#include "query/location_path.h"
#include "test_files.h"
#include "text_sinks.h"

namespace {

// One call of the loss callback, with the entry's name copied out as text. The defaulted
// comparison lets a whole vector of these be checked at once, order included.
struct Warned {
  LibraryPlist::EntryKind kind;
  std::string name;
  LibraryPlist::Loss loss;
  bool operator==(const Warned&) const = default;
};

// The document of `root` with its tracks listed as `listed` (keys under
// "Tracks"; every track in its order when empty) and the playlists chosen.
struct Written {
  std::string bytes;
  std::vector<Warned> warned;
};
// Tracks are added first, in the order they should appear, then write() completes the document;
// losses reach written.warned through the callback along the way. The sink's text is taken last,
// since before write() it is not the whole document. The default relocation answers nothing for
// any location, which leaves each as it stands.
Written writeLibrary(
    plist::Value root, std::vector<std::string_view> listed, const std::vector<bool>& playlists,
    const LibraryPlist::Relocation& relocation = [](std::string_view, LibraryPlist::EntryKind) {
      return std::nullopt;
    }) {
  Written written;
  CollectingSink sink;
  plist::XmlWriter writer(sink);
  LibraryPlist library(
      root, writer, relocation, [&](LibraryPlist::EntryKind kind, plist::Value entry, LibraryPlist::Loss loss) {
        written.warned.push_back(Warned{kind, std::string(entry.objectForKey("Name").text().value_or("")), loss});
      });
  plist::Value tracks = root.objectForKey("Tracks");
  // An empty list stands for every track, so this helper cannot ask for a document without tracks
  // from a library that has some.
  if (listed.empty()) {
    for (const plist::Value::Entry& entry : tracks) library.addTrack(entry.value);
  } else {
    for (std::string_view key : listed) library.addTrack(tracks.objectForKey(key));
  }
  library.write(playlists);
  written.bytes = sink.text();
  return written;
}

// Where `written` differs from `original` written whole: every value the
// same, but the playlist items whose track is not in the file are gone.
std::string differenceFromWhole(plist::Value original, plist::Value written) {
  // The result is empty when the two agree and otherwise says where they first part. The IDs are
  // gathered from the original's tracks, so an item is expected in the written file exactly when
  // its Track ID is among them.
  std::vector<std::int64_t> ids;
  for (const plist::Value::Entry& track : original.objectForKey("Tracks")) {
    ids.push_back(track.value.objectForKey("Track ID").integer());
  }
  auto isTrack = [&](plist::Value item) {
    return std::find(ids.begin(), ids.end(), item.objectForKey("Track ID").integer()) != ids.end();
  };
  // With the counts equal, the loop below may step both dictionaries together and test just the
  // end of the first.
  if (original.count() != written.count()) return "another count of top-level keys";
  // Keys are compared pairwise by position, so the same entries in another order count as a
  // difference.
  for (auto a = original.begin(), b = written.begin(); a != original.end(); ++a, ++b) {
    if ((*a).key != (*b).key) return "another top-level key";
    if ((*a).key != "Playlists") {
      std::string where = "/";
      where.append((*a).key).append("/");
      std::string difference = firstDifference((*a).value, (*b).value, where);
      if (!difference.empty()) return difference;
      continue;
    }
    if ((*a).value.count() != (*b).value.count()) return "another count of playlists";
    for (std::size_t i = 0; i < (*a).value.count(); ++i) {
      plist::Value playlist = (*a).value.objectAtIndex(i);
      plist::Value writtenPlaylist = (*b).value.objectAtIndex(i);
      std::string where = "/Playlists/" + std::to_string(i) + "/";
      if (playlist.count() != writtenPlaylist.count()) return where + ": another count";
      for (auto x = playlist.begin(), y = writtenPlaylist.begin(); x != playlist.end(); ++x, ++y) {
        if ((*x).key != (*y).key) return where + ": another key";
        if ((*x).key != "Playlist Items") {
          std::string inner = where;
          inner.append((*x).key).append("/");
          std::string difference = firstDifference((*x).value, (*y).value, inner);
          if (!difference.empty()) return difference;
          continue;
        }
        // The position in the written items, which moves on just for items that should be there.
        // With original items 1, 99, 2 and tracks 1 and 2, item 1 is compared with index 0, 99 is
        // passed over and 2 is compared with index 1.
        std::size_t next = 0;
        for (const plist::Value::Entry& item : (*x).value) {
          if (!isTrack(item.value)) continue;
          std::string difference = firstDifference(item.value, (*y).value.objectAtIndex(next++), where + "items/");
          if (!difference.empty()) return difference;
        }
        // Surplus written items would not show in the loop, which ends with the original's, so the
        // number matched must also equal the written count.
        if (next != (*y).value.count()) return where + "items: another count";
      }
    }
  }
  return {};
}

TEST(LibraryPlist, WritesEveryLibraryBackWholeWhenEverythingIsChosen) {
  for (const std::string& file : everyLibraryFile()) {
    plist::ReadResult read = plist::readFile(file.c_str());
    ASSERT_TRUE(read) << file << ": " << read.describe();
    plist::Value root = read.document->root();
    Written written = writeLibrary(root, {}, std::vector<bool>(root.objectForKey("Playlists").count(), true));
    EXPECT_TRUE(written.warned.empty()) << file;
    plist::ReadResult again = plist::readBytes(written.bytes);
    ASSERT_TRUE(again) << file << ": " << again.describe();
    EXPECT_EQ(differenceFromWhole(root, again.document->root()), "") << file;
    // The player's own layout, where the player wrote the file and every
    // playlist item names a track of it.
    if (file.ends_with(".xml") && file.find("libpytunes") == std::string::npos &&
        file.find("tracklist") == std::string::npos) {
      // The bytes are compared as a bare condition, so a failure names the file and does not print
      // the contents of two documents.
      EXPECT_TRUE(written.bytes == fileBytes(file)) << file;
    }
  }
}

TEST(LibraryPlist, WritesTheListedTracksAndTheChosenPlaylistsItems) {
  plist::SharedValue root = readValue(
      "<dict><key>Major Version</key><integer>1</integer>"
      "<key>Music Folder</key><string>file:///Users/a/Music/</string>"
      "<key>Tracks</key><dict>"
      "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>One</string>"
      "<key>Location</key><string>file:///Users/a/Music/One.mp3</string></dict>"
      "<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>Two</string></dict>"
      "<key>x</key><string>no dictionary</string>"
      "<key>3</key><dict><key>Track ID</key><integer>3</integer><key>Name</key><string>Three</string>"
      "<key>Location</key><string>http://radio.example/stream</string></dict>"
      "</dict>"
      "<key>Playlists</key><array>"
      "<dict><key>Name</key><string>Folder</string><key>Folder</key><true/></dict>"
      "<dict><key>Name</key><string>Mix</string><key>Playlist Items</key><array>"
      "<dict><key>Track ID</key><integer>1</integer></dict><dict><key>Track ID</key><integer>2</integer></dict>"
      "<string>no item</string><dict><key>Track ID</key><integer>3</integer></dict>"
      "<dict><key>Track ID</key><integer>1</integer></dict></array></dict>"
      "<string>no playlist</string>"
      "<dict><key>Name</key><string>Not chosen</string></dict>"
      "</array>"
      "<key>Library Persistent ID</key><string>ABC</string></dict>");
  // Moves what lies under /Users/a/Music, the 14 characters that substr drops:
  // /Users/a/Music/One.mp3 becomes /media/Müsic/One.mp3, and the ü ends up as %C3%BC in the URL.
  // The music folder itself goes the same way and keeps its closing slash. The radio stream is no
  // file URL, so nullopt leaves it as it was.
  auto relocation = [](std::string_view location, LibraryPlist::EntryKind) -> std::optional<std::string> {
    std::string path = locationPath(location);
    if (!location.starts_with("file:") || !path.starts_with("/Users/a/Music")) return std::nullopt;
    return fileUrl("/media/Müsic" + path.substr(14), location);
  };
  // Track 3 is named twice but written once, at its first place, ahead of track 1. Track 2 is not
  // listed, so its item in Mix goes, and so does the item that is no dictionary; the repeated item
  // for track 1 stays. The third flag chooses an array element that is no dictionary, which is
  // left out without a warning, and the fourth leaves out the last playlist.
  Written written = writeLibrary(root.value, {"3", "1", "3"}, {true, true, true, false}, relocation);
  EXPECT_TRUE(written.warned.empty());
  EXPECT_EQ(written.bytes,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "\t<key>Major Version</key><integer>1</integer>\n"
            "\t<key>Music Folder</key><string>file:///media/M%C3%BCsic/</string>\n"
            "\t<key>Tracks</key>\n"
            "\t<dict>\n"
            "\t\t<key>3</key>\n"
            "\t\t<dict>\n"
            "\t\t\t<key>Track ID</key><integer>3</integer>\n"
            "\t\t\t<key>Name</key><string>Three</string>\n"
            "\t\t\t<key>Location</key><string>http://radio.example/stream</string>\n"
            "\t\t</dict>\n"
            "\t\t<key>1</key>\n"
            "\t\t<dict>\n"
            "\t\t\t<key>Track ID</key><integer>1</integer>\n"
            "\t\t\t<key>Name</key><string>One</string>\n"
            "\t\t\t<key>Location</key><string>file:///media/M%C3%BCsic/One.mp3</string>\n"
            "\t\t</dict>\n"
            "\t</dict>\n"
            "\t<key>Playlists</key>\n"
            "\t<array>\n"
            "\t\t<dict>\n"
            "\t\t\t<key>Name</key><string>Folder</string>\n"
            "\t\t\t<key>Folder</key><true/>\n"
            "\t\t</dict>\n"
            "\t\t<dict>\n"
            "\t\t\t<key>Name</key><string>Mix</string>\n"
            "\t\t\t<key>Playlist Items</key>\n"
            "\t\t\t<array>\n"
            "\t\t\t\t<dict>\n"
            "\t\t\t\t\t<key>Track ID</key><integer>1</integer>\n"
            "\t\t\t\t</dict>\n"
            "\t\t\t\t<dict>\n"
            "\t\t\t\t\t<key>Track ID</key><integer>3</integer>\n"
            "\t\t\t\t</dict>\n"
            "\t\t\t\t<dict>\n"
            "\t\t\t\t\t<key>Track ID</key><integer>1</integer>\n"
            "\t\t\t\t</dict>\n"
            "\t\t\t</array>\n"
            "\t\t</dict>\n"
            "\t</array>\n"
            "\t<key>Library Persistent ID</key><string>ABC</string>\n"
            "</dict>\n"
            "</plist>\n");
}

// An item names its track by an integer "Track ID" wherever that stands in
// it, and a track without one names none.
TEST(LibraryPlist, KeepsTheItemsThatNameAWrittenTrack) {
  // Tracks a, b and c have no ID, 5 and 6. The items try an ID behind another key, an ID given as
  // text, a track that will not be listed, no ID at all, and an array where a dictionary belongs.
  plist::SharedValue root = readValue(
      "<dict><key>Tracks</key><dict>"
      "<key>a</key><dict><key>Name</key><string>No ID</string></dict>"
      "<key>b</key><dict><key>Name</key><string>Five</string><key>Track ID</key><integer>5</integer></dict>"
      "<key>c</key><dict><key>Track ID</key><integer>6</integer></dict>"
      "</dict><key>Playlists</key><array><dict><key>Playlist Items</key><array>"
      "<dict><key>Note</key><string>x</string><key>Track ID</key><integer>5</integer></dict>"
      "<dict><key>Track ID</key><string>5</string></dict>"
      "<dict><key>Track ID</key><integer>6</integer></dict>"
      "<dict><key>Name</key><string>No ID</string></dict>"
      "<array><integer>5</integer></array>"
      "<dict><key>Track ID</key><integer>5</integer></dict>"
      "</array></dict></array></dict>");
  // With a and b listed, 5 is the one ID written, so two of the six items remain, the first and
  // the last. That track a has no ID must not make the item without one match it.
  Written written = writeLibrary(root.value, {"a", "b"}, {true});
  std::size_t items = written.bytes.find("<key>Playlist Items</key>");
  ASSERT_NE(items, std::string::npos) << written.bytes;
  // The comparison runs from the items to the end of the file. The first item still has its Note,
  // so a kept item is written whole and not cut down to its ID.
  EXPECT_EQ(written.bytes.substr(items),
            "<key>Playlist Items</key>\n"
            "\t\t\t<array>\n"
            "\t\t\t\t<dict>\n"
            "\t\t\t\t\t<key>Note</key><string>x</string>\n"
            "\t\t\t\t\t<key>Track ID</key><integer>5</integer>\n"
            "\t\t\t\t</dict>\n"
            "\t\t\t\t<dict>\n"
            "\t\t\t\t\t<key>Track ID</key><integer>5</integer>\n"
            "\t\t\t\t</dict>\n"
            "\t\t\t</array>\n"
            "\t\t</dict>\n"
            "\t</array>\n"
            "</dict>\n"
            "</plist>\n");
}

TEST(LibraryPlist, SaysOncePerEntryWhatItCouldNotCarry) {
  // References to control characters, which the reader takes as binary
  // files hold them.
  plist::SharedValue root = readValue(
      "<dict><key>Application Version</key><string>1&#x1;</string><key>Tracks</key><dict>"
      "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>Ring</string>"
      "<key>Artist</key><string>b&#x7;</string><key>Album</key><string>c&#x7;</string></dict>"
      "<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Name</key><string>Fine</string></dict>"
      "</dict><key>Playlists</key><array>"
      "<dict><key>Name</key><string>Tab&#x9;is fine</string></dict>"
      "<dict><key>Name</key><string>Esc&#x1B;</string></dict>"
      "</array></dict>");
  Written written = writeLibrary(root.value, {}, {true, true});
  using Kind = LibraryPlist::EntryKind;
  using Loss = LibraryPlist::Loss;
  // Ring loses a character in both its artist and its album yet is told of once. Tab is a control
  // character that XML allows, so that playlist is absent here. The library comes first, then the
  // track, then the playlist, whose name still holds the raw escape character because it is read
  // from the source entry. The root dictionary has no Name and so appears under the empty string.
  EXPECT_EQ(written.warned, (std::vector<Warned>{{Kind::Library, "", Loss::Character},
                                                 {Kind::Track, "Ring", Loss::Character},
                                                 {Kind::Playlist, "Esc\x1B", Loss::Character}}));
  plist::ReadResult again = plist::readBytes(written.bytes);
  ASSERT_TRUE(again) << again.describe();
  // The bell character was written as U+FFFD, the replacement character, whose UTF-8 form is these
  // three bytes.
  EXPECT_EQ(again.document->root().objectForKey("Tracks").objectForKey("1").objectForKey("Artist").text(),
            "b\xEF\xBF\xBD");
}

// A track whose caller moved its location already is written at exactly
// the URL it was given, whatever that shares with the location it had.
TEST(LibraryPlist, WritesTheLocationsItWasGiven) {
  // A tail longer than a 16-bit length could count.
  const std::string longTail(70000, 'x');
  // Each pair holds the location in the library and the one handed over. They cover a changed
  // folder with the same tail, percent-escapes whose letters change case, a location that stays,
  // two that share little but their start, and a very long common tail.
  const std::vector<std::pair<std::string, std::string>> moves = {
      {"file:///a/One.mp3", "file:///b/One.mp3"},
      {"file:///a/Two.mp3", "file:///b/Two.mp3"},
      {"file://localhost/a/r%c3%a9.mp3", "file://localhost/b/r%C3%A9.mp3"},
      {"file:///a/same", "file:///a/same"},
      {"file:///a/z", "file:///elsewhere/q"},
      {"file:///a/" + longTail, "file:///b/" + longTail},
  };
  std::string xml = "<dict><key>Tracks</key><dict>";
  // Key and Track ID are both the index, so the checks below can look a track up by its position
  // in the list of moves.
  for (std::size_t i = 0; i < moves.size(); ++i) {
    xml += "<key>" + std::to_string(i) + "</key><dict><key>Track ID</key><integer>" + std::to_string(i) +
           "</integer><key>Location</key><string>" + moves[i].first + "</string></dict>";
  }
  xml += "<key>9</key><dict><key>Location</key><string>file:///a/stands</string></dict></dict></dict>";
  plist::SharedValue root = readValue(xml);
  CollectingSink sink;
  plist::XmlWriter writer(sink);
  // No relocation is given, since the new locations come with the tracks, and losses are ignored
  // here.
  LibraryPlist library(root.value, writer, {}, [](LibraryPlist::EntryKind, plist::Value, LibraryPlist::Loss) {});
  plist::Value tracks = root.value.objectForKey("Tracks");
  for (std::size_t i = 0; i < moves.size(); ++i) {
    library.addTrack(tracks.objectForKey(std::to_string(i)), static_cast<std::int64_t>(i), moves[i].first,
                     moves[i].second);
  }
  // Both optional arguments are left open: the entry has no Track ID to pass, and without a new
  // location the old one is to be written.
  library.addTrack(tracks.objectForKey("9"), std::nullopt, "file:///a/stands", std::nullopt);
  library.write({});
  plist::ReadResult again = plist::readBytes(sink.text());
  ASSERT_TRUE(again) << again.describe();
  plist::Value written = again.document->root().objectForKey("Tracks");
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(written.objectForKey(std::to_string(i)).objectForKey("Location").text(), moves[i].second) << i;
  }
  EXPECT_EQ(written.objectForKey("9").objectForKey("Location").text(), "file:///a/stands");
}

// A long library's tracks and a long playlist's items are written in batches
// on several threads: the bytes one thread writes, and what an entry lost
// told in the same order, a playlist's with the playlist.
TEST(LibraryPlist, ALongLibraryIsWrittenAsOnOneThread) {
  std::string xml = "<dict><key>Tracks</key><dict>";
  // The multiples of 4001 up to 9000 are 4001 and 8002, so these two tracks have a control
  // character in their name, thousands of tracks apart.
  for (int id = 1; id <= 9000; ++id) {
    const std::string key = std::to_string(id);
    xml += "<key>" + key + "</key><dict><key>Track ID</key><integer>" + key + "</integer><key>Name</key><string>" +
           (id % 4001 == 0 ? "lost&#1;" : "n") + key + "</string></dict>";
  }
  xml += "</dict><key>Playlists</key><array><dict><key>Name</key><string>all</string><key>Playlist Items</key><array>";
  // The items run backwards from 9002, so the first two name no track and the items' order is not
  // the tracks' order. Item 3000 has a control character in its Note, which puts a loss deep
  // inside the playlist.
  for (int id = 9002; id >= 1; --id) {
    xml += "<dict><key>Track ID</key><integer>" + std::to_string(id) + "</integer>" +
           (id == 3000 ? "<key>Note</key><string>&#1;</string>" : "") + "</dict>";
  }
  xml +=
      "</array></dict><dict><key>Name</key><string>few</string><key>Playlist Items</key><array><dict>"
      "<key>Track ID</key><integer>7</integer></dict></array></dict></array></dict>";
  plist::SharedValue root = readValue(xml);
  const std::vector<std::string_view> listed = {};
  Written atOnce = writeLibrary(root.value, listed, {true, true}, {});
  // The same call held to one core gives the reference that the first is measured against, in both
  // bytes and warnings.
  Written single = onOneCore([&] { return writeLibrary(root.value, listed, {true, true}, {}); });
  EXPECT_TRUE(atOnce.bytes == single.bytes);
  using Kind = LibraryPlist::EntryKind;
  using Loss = LibraryPlist::Loss;
  // The literals are split because a hex escape takes in every hex digit after it, so the digits
  // of 4001 would otherwise become part of the escape. The loss in item 3000 is told as the
  // playlist's, under its name, after those of the tracks.
  EXPECT_EQ(atOnce.warned, (std::vector<Warned>{{Kind::Track,
                                                 "lost\x01"
                                                 "4001",
                                                 Loss::Character},
                                                {Kind::Track,
                                                 "lost\x01"
                                                 "8002",
                                                 Loss::Character},
                                                {Kind::Playlist, "all", Loss::Character}}));
  EXPECT_EQ(atOnce.warned, single.warned);
  // The items of the tracks written, 9,000 of the 9,002.
  plist::ReadResult again = plist::readBytes(atOnce.bytes);
  ASSERT_TRUE(again) << again.describe();
  EXPECT_EQ(again.document->root().objectForKey("Playlists").objectAtIndex(0).objectForKey("Playlist Items").count(),
            9000u);
}

}  // namespace
