#include <gtest/gtest.h>

#include "QXiTunesPlaylist.h"
#include "plist_fixture.h"

namespace {

TEST(PlaylistRecord, HoldsNameItemsAndVisibility) {
  auto playlist = QXiTunesPlaylist::initWithDictionary(
      readValue("<dict><key>Name</key><string>Favourites</string><key>Visible</key><true/>"
                "<key>Playlist Items</key><array><dict><key>Track ID</key><integer>404</integer></dict>"
                "<dict><key>Track ID</key><integer>1</integer></dict></array></dict>"));
  ASSERT_NE(playlist, nullptr);
  EXPECT_EQ(playlist->plName().value.text(), "Favourites");
  EXPECT_TRUE(playlist->visible());
  ASSERT_TRUE(playlist->plTrackIDs().value.is(plist::Kind::Array));
  EXPECT_EQ(playlist->plTrackIDs().value.count(), 2u);
  EXPECT_EQ(playlist->plTrackIDs().value.objectAtIndex(0).objectForKey("Track ID").intValue(), 404);
}

TEST(PlaylistRecord, KeepsValuesOfAnyKind) {
  auto playlist = QXiTunesPlaylist::initWithDictionary(
      readValue("<dict><key>Name</key><integer>7</integer><key>Playlist Items</key><string>none</string></dict>"));
  ASSERT_NE(playlist, nullptr);
  EXPECT_EQ(playlist->plName().value.intValue(), 7);
  EXPECT_EQ(playlist->plTrackIDs().value.text(), "none");
}

// Every one of these gives a record with no name, no items and visible false.
TEST(PlaylistRecord, AcceptsEveryEntry) {
  for (const char* entry :
       {"<dict/>", "<dict><key>Visible</key><false/></dict>", "<dict><key>Visible</key><string>no</string></dict>",
        "<string>Name</string>", "<array><string>Name</string></array>"}) {
    auto playlist = QXiTunesPlaylist::initWithDictionary(readValue(entry));
    ASSERT_NE(playlist, nullptr) << entry;
    EXPECT_TRUE(playlist->plName().value.isNothing()) << entry;
    EXPECT_EQ(playlist->plName().document, nullptr) << entry;
    EXPECT_TRUE(playlist->plTrackIDs().value.isNothing()) << entry;
    EXPECT_FALSE(playlist->visible()) << entry;
  }
  auto absent = QXiTunesPlaylist::initWithDictionary(plist::SharedValue{});
  ASSERT_NE(absent, nullptr);
  EXPECT_TRUE(absent->plName().value.isNothing());
  EXPECT_FALSE(absent->visible());
}

}  // namespace
