/*
 * Checks how a playlist record is built from one property-list value and what it keeps of it. Each
 * test passes a value to initWithDictionary, mostly one that readValue made from a short XML text,
 * and looks at the name, the visible flag, the raw items value or the track IDs drawn from it.
 * Values of the wrong kind must still give a record, with the unusable parts left empty. The last
 * test follows ownership, since a record has to hold its document for as long as it lives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "QXiTunesPlaylist.h"
#include "plist_fixture.h"

namespace {

std::vector<std::int32_t> itemIDs(const QXiTunesPlaylist& playlist) {
  return {playlist.itemTrackIDs().begin(), playlist.itemTrackIDs().end()};
}

TEST(PlaylistRecord, HoldsNameItemsAndVisibility) {
  auto playlist = QXiTunesPlaylist::initWithDictionary(
      readValue("<dict><key>Name</key><string>Favourites</string><key>Visible</key><true/>"
                "<key>Playlist Items</key><array><dict><key>Track ID</key><integer>404</integer></dict>"
                "<dict><key>Track ID</key><integer>1</integer></dict></array></dict>"));
  ASSERT_NE(playlist, nullptr);
  EXPECT_EQ(playlist->plName().text(), "Favourites");
  EXPECT_TRUE(playlist->visible());
  ASSERT_TRUE(playlist->plTrackIDs().is(plist::Kind::Array));
  EXPECT_EQ(playlist->plTrackIDs().count(), 2u);
  EXPECT_EQ(itemIDs(*playlist), (std::vector<std::int32_t>{404, 1}));
  EXPECT_EQ(playlist->entry().objectForKey("Name").text(), "Favourites");
}

TEST(PlaylistRecord, KeepsValuesOfAnyKind) {
  // The raw value and the derived IDs part ways here: the text is still returned as it was read,
  // but as it is no array it yields no IDs.
  auto playlist = QXiTunesPlaylist::initWithDictionary(
      readValue("<dict><key>Name</key><integer>7</integer><key>Playlist Items</key><string>none</string></dict>"));
  ASSERT_NE(playlist, nullptr);
  EXPECT_EQ(playlist->plName().intValue(), 7);
  EXPECT_EQ(playlist->plTrackIDs().text(), "none");
  EXPECT_TRUE(itemIDs(*playlist).empty());
}

// Only an item that is a dictionary with a 32-bit integer under "Track ID"
// can name a track; the others are left out, the order and repeats kept.
TEST(PlaylistRecord, KeepsTheItemsThatCanNameATrack) {
  // 4294967297 is 2^32 + 1, which cut to 32 bits would pass for track 1, so a 1 in the result
  // would mean a lost range check. -2147483648 is the lowest value that fits and stays. In the
  // last item the key occurs twice and the later value, 3, counts.
  auto playlist = QXiTunesPlaylist::initWithDictionary(
      readValue("<dict><key>Playlist Items</key><array>"
                "<dict><key>Track ID</key><integer>5</integer></dict>"
                "<dict><key>Track ID</key><string>6</string></dict>"
                "<integer>7</integer>"
                "<dict><key>Other</key><integer>8</integer></dict>"
                "<dict><key>Track ID</key><integer>5</integer></dict>"
                "<dict><key>Track ID</key><integer>4294967297</integer></dict>"
                "<dict><key>Track ID</key><integer>-2147483648</integer></dict>"
                "<dict><key>Track ID</key><real>9</real></dict>"
                "<dict><key>Track ID</key><true/></dict>"
                "<dict><key>Track ID</key><integer>1</integer><key>Track ID</key><integer>3</integer></dict>"
                "</array></dict>"));
  EXPECT_EQ(itemIDs(*playlist), (std::vector<std::int32_t>{5, 5, -2147483647 - 1, 3}));
}

// Every one of these gives a record with no name, no items and visible false.
TEST(PlaylistRecord, AcceptsEveryEntry) {
  for (const char* entry :
       {"<dict/>", "<dict><key>Visible</key><false/></dict>", "<dict><key>Visible</key><string>no</string></dict>",
        "<string>Name</string>", "<array><string>Name</string></array>"}) {
    auto playlist = QXiTunesPlaylist::initWithDictionary(readValue(entry));
    ASSERT_NE(playlist, nullptr) << entry;
    EXPECT_TRUE(playlist->plName().isNothing()) << entry;
    EXPECT_TRUE(playlist->plTrackIDs().isNothing()) << entry;
    EXPECT_TRUE(itemIDs(*playlist).empty()) << entry;
    EXPECT_FALSE(playlist->visible()) << entry;
  }
  auto absent = QXiTunesPlaylist::initWithDictionary(plist::SharedValue{});
  ASSERT_NE(absent, nullptr);
  EXPECT_TRUE(absent->plName().isNothing());
  EXPECT_TRUE(absent->entry().isNothing());
  EXPECT_FALSE(absent->visible());
}

TEST(PlaylistRecord, KeepsItsDocumentAlive) {
  plist::SharedValue entry = readValue("<dict><key>Name</key><string>Kept</string></dict>");
  // The weak pointer watches the document without owning it. Once entry is emptied only the record
  // can keep the document alive, and resetting the record must then free it; an owner left
  // anywhere else would fail the final check.
  std::weak_ptr<const plist::Document> document = entry.document;
  auto playlist = QXiTunesPlaylist::initWithDictionary(entry);
  entry = {};
  ASSERT_FALSE(document.expired());
  EXPECT_EQ(playlist->plName().text(), "Kept");
  playlist.reset();
  EXPECT_TRUE(document.expired());
}

}  // namespace
