/*
 * Checks how a QXiTunesTrack is built from one plist entry: which entries become a record, what
 * its accessors then answer, and who keeps the parsed document alive. Entries are written as XML
 * in the cases, and readValue turns them into a SharedValue, which holds the value and its
 * document together. For the main table, expectRecord compares a whole record with an Expected, or
 * checks that there is none. The later tests build their records themselves, through
 * initWithDictionary, or through recordOf where incomplete dictionaries count too. No test leaves
 * state behind for another.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "QXiTunesTrack.h"
#include "plist_fixture.h"

namespace {

// A member left out stands for what a record answers when the entry lacks that key. The artist is
// the exception: without one the record says "Unknown", so a case has to write that out. Keep the
// order of the members, since some cases fill them by position and designated initializers must
// follow the declaration.
struct Expected {
  std::int32_t id = 0;
  std::optional<std::string> name = std::nullopt;
  std::optional<std::string> artist = std::nullopt;
  std::optional<std::string> genre = std::nullopt;
  QXiTunesTrackType type = kQXiTunesTrackTypeAudio;
  std::int32_t playCount = 0;
  bool purchased = false;
  std::optional<std::string> location = std::nullopt;
  std::optional<std::string> album = std::nullopt;
};

struct TrackCase {
  const char* what;
  std::string entry;
  std::optional<Expected> record;  // nothing: the entry is rejected
};

// Keeps a missing text apart from an empty one: an entry without a genre gives nothing, one with
// an empty genre gives "".
std::optional<std::string> copy(QXiTunesTrack::Text text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

// The two keys an entry needs to be accepted, without the surrounding dict, so that a test can put
// further keys beside them.
const char* const kMinimal = "<key>Name</key><string>N</string><key>Location</key><string>L</string>";

// A failed ASSERT returns from this function alone, so the caller's loop still goes on to the next
// case; the trace names the case that failed.
void expectRecord(const TrackCase& c) {
  SCOPED_TRACE(c.what);
  const plist::SharedValue entry = readValue(c.entry);
  std::shared_ptr<QXiTunesTrack> track = QXiTunesTrack::initWithDictionary(entry);
  if (!c.record) {
    EXPECT_EQ(track, nullptr);
    return;
  }
  // Stops before the accessors below would go through a null pointer.
  ASSERT_NE(track, nullptr);
  const Expected& want = *c.record;
  EXPECT_EQ(track->trackID(), want.id);
  EXPECT_EQ(copy(track->trackName()), want.name);
  EXPECT_EQ(copy(track->trackArtist()), want.artist);
  EXPECT_EQ(copy(track->trackGenre()), want.genre);
  EXPECT_EQ(track->trackType(), want.type);
  EXPECT_EQ(track->trackPlayCount(), want.playCount);
  EXPECT_EQ(track->trackPurchased(), want.purchased);
  EXPECT_EQ(copy(track->trackPathURL()), want.location);
  // Found by its place in the entry, as a lookup by its key finds it.
  EXPECT_EQ(track->trackPathURL(), entry.value.objectForKey("Location").text());
  EXPECT_EQ(copy(track->trackAlbum()), want.album);
}

// Where a value is of an unexpected kind, the cases fix what is made of it. Name and location must
// be texts, or the entry is rejected; an artist that is a number counts as missing and becomes
// "Unknown". Numbers are lenient: the text " 12abc" gives the ID 12, 99999999999 plays stop at
// 2147483647, and the text "YES" counts as having video. Of two locations, A and then B, the later
// one holds.
TEST(TrackRecord, FollowsTheEntry) {
  const TrackCase cases[] = {
      TrackCase{"name and location alone", std::string("<dict>") + kMinimal + "</dict>",
                Expected{.name = "N", .artist = "Unknown", .location = "L"}},
      TrackCase{"every key read",
                "<dict><key>Track ID</key><integer>42</integer><key>Name</key><string>Song</string>"
                "<key>Artist</key><string>Band</string><key>Genre</key><string>Rock</string>"
                "<key>Has Video</key><true/><key>Play Count</key><integer>7</integer>"
                "<key>Purchased</key><true/><key>Location</key><string>file:///s.m4v</string>"
                "<key>Album</key><string>Hits</string></dict>",
                Expected{42, "Song", "Band", "Rock", kQXiTunesTrackTypeVideo, 7, true, "file:///s.m4v", "Hits"}},
      TrackCase{"a location given twice",
                "<dict><key>Location</key><string>A</string><key>Name</key><string>N</string>"
                "<key>Location</key><string>B</string></dict>",
                Expected{.name = "N", .artist = "Unknown", .location = "B"}},
      TrackCase{"no name", "<dict><key>Artist</key><string>A</string><key>Location</key><string>L</string></dict>",
                std::nullopt},
      TrackCase{"no location", "<dict><key>Name</key><string>N</string><key>Artist</key><string>A</string></dict>",
                std::nullopt},
      TrackCase{"name of another kind",
                "<dict><key>Name</key><integer>3</integer><key>Location</key><string>L</string></dict>", std::nullopt},
      TrackCase{"location of another kind", "<dict><key>Name</key><string>N</string><key>Location</key><dict/></dict>",
                std::nullopt},
      TrackCase{"artist and genre of another kind",
                "<dict><key>Name</key><string>N</string><key>Artist</key><integer>5</integer>"
                "<key>Genre</key><true/><key>Album</key><real>1.5</real><key>Location</key><string>L</string></dict>",
                Expected{.name = "N", .artist = "Unknown", .location = "L"}},
      TrackCase{"empty texts stay empty",
                "<dict><key>Name</key><string/><key>Artist</key><string></string>"
                "<key>Genre</key><string/><key>Album</key><string/><key>Location</key><string/></dict>",
                Expected{.name = "", .artist = "", .genre = "", .location = "", .album = ""}},
      TrackCase{"no video",
                "<dict><key>Name</key><string>N</string><key>Has "
                "Video</key><false/><key>Location</key><string>L</string></dict>",
                Expected{.name = "N", .artist = "Unknown", .location = "L"}},
      TrackCase{"numbers read through their integer and boolean values",
                "<dict><key>Track ID</key><string> 12abc</string><key>Play Count</key><integer>99999999999</integer>"
                "<key>Purchased</key><integer>0</integer><key>Has Video</key><string>YES</string>"
                "<key>Name</key><string>N</string><key>Location</key><string>L</string></dict>",
                Expected{12, "N", "Unknown", std::nullopt, kQXiTunesTrackTypeVideo,
                         std::numeric_limits<std::int32_t>::max(), false, "L"}},
      TrackCase{"an entry that is no dictionary", "<array><string>Name</string><string>Location</string></array>",
                std::nullopt},
      TrackCase{"a text entry", "<string>Name</string>", std::nullopt},
  };
  for (const TrackCase& c : cases) expectRecord(c);
}

// With Accepted::Every a missing name or location no longer rejects a dictionary; a name that is
// absent or no text reads as "", not as nothing. What is no dictionary still gives no record.
TEST(TrackRecord, EveryDictionaryIsARecordWhenAllAreAsked) {
  struct Case {
    const char* what;
    const char* entry;
    std::optional<std::string> name;  // nothing: no record
  };
  const Case cases[] = {
      {"no location", "<dict><key>Name</key><string>N</string></dict>", "N"},
      {"no name", "<dict><key>Location</key><string>L</string></dict>", ""},
      {"a name of another kind", "<dict><key>Name</key><integer>3</integer></dict>", ""},
      {"an empty dictionary", "<dict/>", ""},
      {"no dictionary", "<string>N</string>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plist::SharedValue entry = readValue(c.entry);
    // The record is made from the bare value here, not from the SharedValue, so `entry` stays in
    // scope until its texts have been compared.
    std::optional<QXiTunesTrack> track =
        QXiTunesTrack::recordOf(entry.value, QXiTunesTrack::EntryKeys(*entry.document), QXiTunesTrack::Accepted::Every);
    ASSERT_EQ(track.has_value(), c.name.has_value());
    // Both sides are empty here, as the assertion above has shown, so there is no record to ask.
    if (!track) continue;
    EXPECT_EQ(copy(track->trackName()), c.name);
    EXPECT_EQ(copy(track->trackArtist()), "Unknown");
  }
}

// Playlist items name a track by a signed 64-bit "Track ID", which the
// record's own 32-bit ID holds only in part.
TEST(TrackRecord, TellsTheTrackIdThatPlaylistItemsNameItBy) {
  // The 32-bit ID stops at its limits where the 64-bit one goes on: 1099511627776 is 2^40, so
  // trackID is 2147483647 while itemTrackID keeps the whole number. 18446744073709551615 is beyond
  // a signed 64-bit value and names no item. A real, a text or a boolean still gives a trackID,
  // but an item ID comes from an integer element alone.
  const struct {
    const char* id;
    std::int32_t trackID;
    std::optional<std::int64_t> itemTrackID;
  } cases[] = {
      {"<integer>7</integer>", 7, 7},
      {"<integer>-2147483648</integer>", std::numeric_limits<std::int32_t>::min(),
       std::numeric_limits<std::int32_t>::min()},
      {"<integer>1099511627776</integer>", std::numeric_limits<std::int32_t>::max(), 1099511627776},
      {"<integer>-3000000000</integer>", std::numeric_limits<std::int32_t>::min(), -3000000000},
      {"<integer>18446744073709551615</integer>", std::numeric_limits<std::int32_t>::max(), std::nullopt},
      {"<real>7.0</real>", 7, std::nullopt},
      {"<string>7</string>", 7, std::nullopt},
      {"<true/>", 1, std::nullopt},
      {nullptr, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id != nullptr ? c.id : "no Track ID");
    // A null id leaves the key out altogether, which differs from giving it an empty value.
    const std::string id = c.id != nullptr ? std::string("<key>Track ID</key>") + c.id : "";
    const plist::SharedValue entry = readValue("<dict>" + id + kMinimal + "</dict>");
    std::shared_ptr<QXiTunesTrack> track = QXiTunesTrack::initWithDictionary(entry);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->trackID(), c.trackID);
    EXPECT_EQ(track->itemTrackID(), c.itemTrackID);
    // A record given another ID still names the entry's track.
    track->setTrackID(c.trackID == 5 ? 6 : 5);
    // Had the item ID been worked out from the record's own ID, it would have changed just now:
    // the first case goes from 7 to 5, yet still has to answer 7.
    EXPECT_EQ(track->itemTrackID(), c.itemTrackID);
  }
}

// A library holds one record per track.
static_assert(sizeof(QXiTunesTrack) <= 80);

// A SharedValue made by default has neither document nor value, and must be turned away without
// being read.
TEST(TrackRecord, NothingGivesNothing) { EXPECT_EQ(QXiTunesTrack::initWithDictionary(plist::SharedValue{}), nullptr); }

// The weak pointer watches the document without owning it, so it tells whether anything else still
// does.
TEST(TrackRecord, KeepsItsEntryAliveAndOnlyWhenAccepted) {
  plist::SharedValue accepted = readValue(std::string("<dict>") + kMinimal + "</dict>");
  std::weak_ptr<const plist::Document> document = accepted.document;
  std::shared_ptr<QXiTunesTrack> track = QXiTunesTrack::initWithDictionary(accepted);
  // Drops the test's own hold; from here on the track alone keeps the document, and with it the
  // texts it hands out.
  accepted = {};
  ASSERT_FALSE(document.expired());
  EXPECT_EQ(*track->trackName(), "N");
  // The name is one character long, so index 1 lies just past it: the text must be followed by a
  // terminating zero, for callers that pass data() on as a C string.
  EXPECT_EQ(track->trackName()->data()[1], '\0');
  track.reset();
  EXPECT_TRUE(document.expired());

  plist::SharedValue rejected = readValue("<dict><key>Name</key><string>N</string></dict>");
  EXPECT_EQ(QXiTunesTrack::initWithDictionary(rejected), nullptr);
  // The entry lacks a location. A count of 1 is the test's own hold, so the refused attempt kept
  // none.
  EXPECT_EQ(rejected.document.use_count(), 1);
}

}  // namespace
