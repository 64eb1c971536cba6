// -playlistid: a playlist by its persistent ID, any ASCII case, or by its
// number.
#include <gtest/gtest.h>

#include "library/playlist_id.h"
#include "plist_fixture.h"

namespace {

TEST(PlaylistId, MatchesThePersistentIdOrTheNumber) {
  // The second number is the largest a 64-bit unsigned integer holds, the third is negative beside
  // an ID made of digits only, the fourth has each value in the kind the other key needs, and the
  // last ID lies outside ASCII.
  plist::SharedValue playlists = readValue(
      "<array>"
      "<dict><key>Playlist ID</key><integer>42</integer><key>Playlist Persistent "
      "ID</key><string>3F2A9C1D7E5B4A60</string></dict>"
      "<dict><key>Playlist ID</key><integer>18446744073709551615</integer></dict>"
      "<dict><key>Playlist ID</key><integer>-42</integer><key>Playlist Persistent ID</key><string>0042</string></dict>"
      "<dict><key>Playlist ID</key><string>7</string><key>Playlist Persistent ID</key><integer>7</integer></dict>"
      "<dict><key>Playlist Persistent ID</key><string>ÄB</string></dict>"
      "</array>");
  // 0042 matches playlist 0 by number, since leading zeros do not count, and playlist 2 by its ID;
  // 00042 fits the number alone. 18446744073709551616 is one too many for 64 bits and must match
  // nothing rather than wrap to 0. Case is folded for ASCII letters alone, so äb does not find ÄB.
  const struct {
    const char* id;
    std::vector<bool> matches;  // each playlist of the array
  } cases[] = {
      {"3F2A9C1D7E5B4A60", {true, false, false, false, false}},
      {"3f2a9c1d7e5b4a60", {true, false, false, false, false}},
      {"3F2A9C1D7E5B4A6", {false, false, false, false, false}},
      {"42", {true, false, false, false, false}},
      {"00042", {true, false, false, false, false}},
      {"0042", {true, false, true, false, false}},
      {"+42", {false, false, false, false, false}},
      {"4 2", {false, false, false, false, false}},
      {"18446744073709551615", {false, true, false, false, false}},
      {"18446744073709551616", {false, false, false, false, false}},
      {"7", {false, false, false, false, false}},
      {"äb", {false, false, false, false, false}},
      {"ÄB", {false, false, false, false, true}},
      {"", {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    PlaylistId id(c.id);
    for (std::size_t i = 0; i < c.matches.size(); ++i) {
      EXPECT_EQ(id.matches(playlists.value.objectAtIndex(i)), c.matches[i]) << c.id << " against playlist " << i;
    }
  }
}

}  // namespace
