// The comparison of two libraries' tracks: which values are alike, and the
// order of the changes when large libraries are compared in slices.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "analysis/library_changes.h"
#include "bplist_maker.h"
#include "plist/plist_reader.h"

namespace {

// The track records of a library read from `bytes`, every entry a record.
struct LibraryTracks {
  // A failed read is reported but does not stop the test; the object is then left without tracks.
  // file() dereferences the document, so it needs a read that succeeded.
  explicit LibraryTracks(const std::string& bytes) : read(plist::readBytes(bytes)) {
    EXPECT_TRUE(read) << read.describe();
    if (!read) return;
    const QXiTunesTrack::EntryKeys keys(*read.document);
    const plist::Value entries = read.document->root().objectForKey("Tracks");
    records.reserve(entries.count());
    for (const plist::Value::Entry& entry : entries) {
      // An entry that gives no record is skipped, so positions in records and tracks count the
      // records and not the entries.
      if (auto record = QXiTunesTrack::recordOf(entry.value, keys, QXiTunesTrack::Accepted::Every)) {
        records.push_back(*record);
      }
    }
    // These pointers own nothing: built from an empty shared_ptr, they have no count and delete
    // nothing, and merely point into records. They are made in a second loop, after records is
    // complete, because growth of the vector would move its elements and leave the pointers
    // dangling. For the same reason records must not change later, and this object must outlive
    // whatever uses its tracks.
    for (QXiTunesTrack& record : records) tracks.emplace_back(std::shared_ptr<QXiTunesTrack>(), &record);
  }
  ComparedFile file() const { return {*read.document, tracks}; }

  // Declared first and so destroyed last, after the records made from its document.
  plist::ReadResult read;
  std::vector<QXiTunesTrack> records;
  std::vector<std::shared_ptr<QXiTunesTrack>> tracks;
};

std::string xmlLibrary(const std::string& tracks) {
  return "<plist><dict><key>Tracks</key><dict>" + tracks + "</dict></dict></plist>";
}

// One track of Persistent ID A whose key V holds `value`, a value as XML.
std::string withValue(const std::string& value) {
  // An empty value leaves out the key V as well, which is how a case says that the track lacks the
  // key.
  return xmlLibrary(
      "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Persistent ID</key><string>A</string>" +
      (value.empty() ? "" : "<key>V</key>" + value) + "</dict>");
}

// The same as a binary property list, V an object that `value` writes.
std::string binaryWithValue(const std::string& value) {
  // The numbers are positions in this list: object 0 is the root, 2 the dictionary of tracks, 4
  // the track, whose keys are objects 5 to 7 and whose values are 8 to 10. The value under test is
  // object 10 and must stay last; an object inserted before it would shift the references.
  bplist::File file;
  file.objects = {bplist::dict({1}, {2}),
                  bplist::ascii("Tracks"),
                  bplist::dict({3}, {4}),
                  bplist::ascii("1"),
                  bplist::dict({5, 6, 7}, {8, 9, 10}),
                  bplist::ascii("Track ID"),
                  bplist::ascii("Persistent ID"),
                  bplist::ascii("V"),
                  bplist::integer(1),
                  bplist::ascii("A"),
                  value};
  return file.bytes();
}

// The marker byte goes first, 0x23 for a real and 0x33 for a date, then the eight bytes of the
// double. Copying the bits keeps what a decimal text might lose, such as the sign of zero.
std::string binaryDouble(char marker, double value) {
  return marker + bplist::bigEndian(std::bit_cast<std::uint64_t>(value), 8);
}

// Whether the one track of `before` and `after` changed.
bool changed(const std::string& before, const std::string& after) {
  // The newer library is the first argument below and the older one the second, the reverse of
  // this function's own order.
  LibraryTracks since(before), library(after);
  LibraryChanges changes(library.file(), since.file(), std::nullopt, PathRewrite(), [](bool, std::string_view) {});
  // Both files hold the one track with the same Persistent ID. Were the two not matched, there
  // would be a removal and an addition, two changes, and this would fail.
  EXPECT_LE(changes.changes().size(), 1u);
  return !changes.changes().empty() && changes.changes()[0].kind == ChangeKind::Changed;
}

// 300 bytes: a text whose length the document stores in five bytes.
#define LONG_TEXT                                                                                        \
  "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789" \
  "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789" \
  "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"

TEST(LibraryChanges, ValuesDifferByKindAndByValueDeeply) {
  struct Case {
    const char* before;
    const char* after;
    bool differ;
  };
  // The comparison is of values, not of their spelling: 0.5 equals 0.50, and a character equals
  // its numeric reference. Kind counts too, so 80 as an integer differs from 80 as a real. -1 and
  // 18446744073709551615 have the same 64 bits and differ only by sign. Order matters in an array
  // but not in a dictionary, and a missing key is not the same as an empty text.
  const Case cases[] = {
      {"<integer>80</integer>", "<integer>80</integer>", false},
      {"<integer>80</integer>", "<real>80</real>", true},
      {"<integer>80</integer>", "<integer>81</integer>", true},
      {"<integer>-1</integer>", "<integer>18446744073709551615</integer>", true},
      // values stored beside their cells: wide integers and dates, long texts
      {"<integer>4294967296</integer>", "<integer>4294967296</integer>", false},
      {"<integer>4294967296</integer>", "<integer>4294967297</integer>", true},
      {"<integer>18446744073709551615</integer>", "<integer>18446744073709551615</integer>", false},
      {"<date>2100-01-01T00:00:00Z</date>", "<date>2100-01-01T00:00:00Z</date>", false},
      {"<date>2100-01-01T00:00:00Z</date>", "<date>2100-01-01T00:00:01Z</date>", true},
      {"<string>" LONG_TEXT "a</string>", "<string>" LONG_TEXT "a</string>", false},
      {"<string>" LONG_TEXT "a</string>", "<string>" LONG_TEXT "b</string>", true},
      {"<real>0.5</real>", "<real>0.50</real>", false},
      {"<string>Café</string>", "<string>Caf&#233;</string>", false},
      {"<string>a</string>", "<string>A</string>", true},
      {"<string>1</string>", "<integer>1</integer>", true},
      {"<true/>", "<true/>", false},
      {"<true/>", "<false/>", true},
      {"<date>2024-01-01T00:00:00Z</date>", "<date>2024-01-01T00:00:00Z</date>", false},
      {"<date>2024-01-01T00:00:00Z</date>", "<date>2024-01-01T00:00:01Z</date>", true},
      {"<data>AAEC</data>", "<data>\n\tAAEC\n</data>", false},
      {"<data>AAEC</data>", "<data>AAED</data>", true},
      {"<array><integer>1</integer><integer>2</integer></array>",
       "<array><integer>1</integer><integer>2</integer></array>", false},
      {"<array><integer>1</integer><integer>2</integer></array>",
       "<array><integer>2</integer><integer>1</integer></array>", true},
      {"<array><integer>1</integer></array>", "<array><integer>1</integer><integer>1</integer></array>", true},
      {"<dict><key>x</key><integer>1</integer><key>y</key><array><string>z</string></array></dict>",
       "<dict><key>y</key><array><string>z</string></array><key>x</key><integer>1</integer></dict>", false},
      {"<dict><key>x</key><dict><key>y</key><string>z</string></dict></dict>",
       "<dict><key>x</key><dict><key>y</key><string>Z</string></dict></dict>", true},
      {"<dict><key>x</key><integer>1</integer></dict>", "<dict><key>w</key><integer>1</integer></dict>", true},
      {"", "<string></string>", true},
      {"<string></string>", "", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    EXPECT_EQ(changed(withValue(c.before), withValue(c.after)), c.differ);
  }
}

// A track's keys, and a dictionary's, in another order in each file: found
// by their texts wherever they stand.
TEST(LibraryChanges, KeysInAnotherOrderAreFoundWhereverTheyStand) {
  auto track = [](const std::string& keys) { return xmlLibrary("<key>1</key><dict>" + keys + "</dict>"); };
  const std::string ids = "<key>Track ID</key><integer>1</integer><key>Persistent ID</key><string>A</string>";
  const std::string before =
      track(ids + "<key>A</key><integer>1</integer><key>B</key><integer>2</integer><key>C</key><integer>3</integer>");
  // Gives the names of the changed keys in the reader's order, each followed by a space, or an
  // empty text when the track is unchanged. That case returns early, as there is then no first
  // change to hand to the reader.
  auto keyChanges = [&](const std::string& after) {
    LibraryTracks since(before), library(track(after));
    LibraryChanges changes(library.file(), since.file(), std::nullopt, PathRewrite(), [](bool, std::string_view) {});
    std::string found;
    if (changes.changes().empty()) return found;
    LibraryChanges::KeyChangeReader reader(changes);
    for (const KeyChange& key : reader.of(changes.changes()[0])) found += std::string(key.key) + " ";
    return found;
  };
  EXPECT_EQ(keyChanges("<key>C</key><integer>3</integer><key>B</key><integer>2</integer>" + ids +
                       "<key>A</key><integer>1</integer>"),
            "");
  EXPECT_EQ(keyChanges("<key>C</key><integer>3</integer><key>B</key><integer>5</integer>" + ids +
                       "<key>A</key><integer>1</integer>"),
            "B ");
  // D is new and A is gone, while B and C match although they moved. The keys of the newer file
  // come first and those only the older one has come after them.
  EXPECT_EQ(keyChanges("<key>D</key><integer>4</integer><key>C</key><integer>3</integer>" + ids +
                       "<key>B</key><integer>2</integer>"),
            "D A ");
  const std::string three =
      "<dict><key>x</key><integer>1</integer><key>y</key><integer>2</integer>"
      "<key>z</key><integer>3</integer></dict>";
  EXPECT_FALSE(changed(withValue(three), withValue("<dict><key>z</key><integer>3</integer><key>x</key><integer>1"
                                                   "</integer><key>y</key><integer>2</integer></dict>")));
  // The same keys and the same set of values, but x and y have swapped theirs. A comparison that
  // did not pair each value with its key would miss it.
  EXPECT_TRUE(changed(withValue(three), withValue("<dict><key>z</key><integer>3</integer><key>x</key><integer>2"
                                                  "</integer><key>y</key><integer>1</integer></dict>")));
}

TEST(LibraryChanges, NumbersMatchNaNAndDatesTheirWholeSecond) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string before;
    std::string after;
    bool differ;
  };
  // NaN is not equal to itself under ==, so a plain comparison would report such a track as
  // changed every time. The two zeros are alike although their bits differ. Dates are rounded
  // down: 100.2 and 100.7 both fall in second 100, but -0.5 falls in second -1 and 0.5 in second
  // 0. Cutting off the fraction would make both of these 0.
  const Case cases[] = {
      {binaryDouble('\x23', nan), binaryDouble('\x23', nan), false},
      {binaryDouble('\x23', nan), binaryDouble('\x23', 1.0), true},
      {binaryDouble('\x23', 0.0), binaryDouble('\x23', -0.0), false},
      {binaryDouble('\x33', 100.2), binaryDouble('\x33', 100.7), false},
      {binaryDouble('\x33', 100.9), binaryDouble('\x33', 101.1), true},
      {binaryDouble('\x33', -0.5), binaryDouble('\x33', 0.5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.before) + " -> " + testing::PrintToString(c.after));
    EXPECT_EQ(changed(binaryWithValue(c.before), binaryWithValue(c.after)), c.differ);
  }
}

// Enough tracks for slices on several threads: each kind keeps its file's
// order, and a changed track lists its keys.
TEST(LibraryChanges, LargeLibrariesKeepTheirOrderInSlices) {
  constexpr int kTracks = 30000;
  std::string now, before;
  auto track = [](int id, int persistentID, int plays) {
    const std::string number = std::to_string(id);
    return "<key>" + number + "</key><dict><key>Track ID</key><integer>" + number +
           "</integer><key>Persistent ID</key><string>P" + std::to_string(persistentID) +
           "</string><key>Play Count</key><integer>" + std::to_string(plays) + "</integer></dict>";
  };
  std::vector<std::uint32_t> added, changed;
  // Track 3 is only in the newer file and so added. Track 4 is unchanged and is followed in the
  // older file by track 60004, which is removed. Track 5 goes from 7 plays to 5 and so is changed.
  // The older file gives every shared track another Track ID, 30005 for track 5, so the match has
  // to come from the Persistent ID, and the differing Track ID must not count as a change.
  for (int i = 0; i < kTracks; ++i) {
    now += track(i, i, i);
    if (i % 7 == 3) {
      added.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    before += track(i + kTracks, i, i % 5 == 0 ? i + 2 : i);
    if (i % 5 == 0) changed.push_back(static_cast<std::uint32_t>(i));
    if (i % 11 == 4) before += track(i + 2 * kTracks, i + 2 * kTracks, 1);
  }
  LibraryTracks since(xmlLibrary(before)), library(xmlLibrary(now));
  LibraryChanges changes(library.file(), since.file(), std::nullopt, PathRewrite(), [](bool, std::string_view) {});
  std::vector<std::uint32_t> removedNames, addedTracks, changedTracks;
  // The track number of a removal is a position in the older library, that of the other kinds a
  // position in the newer one. The newer file holds every i in order, so there the position is i
  // itself; for a removal, i is recovered by taking 60,000 off the Track ID.
  for (const TrackChange& change : changes.changes()) {
    if (change.kind == ChangeKind::Removed) {
      removedNames.push_back(static_cast<std::uint32_t>(since.tracks[change.track]->trackID() - 2 * kTracks));
    }
    if (change.kind == ChangeKind::Added) addedTracks.push_back(change.track);
    if (change.kind == ChangeKind::Changed) changedTracks.push_back(change.track);
  }
  std::vector<std::uint32_t> removedExpected;
  for (int i = 0; i < kTracks; ++i) {
    // A track with i % 7 == 3 left the loop above before a removed one could be written, so that
    // condition is repeated here.
    if (i % 7 != 3 && i % 11 == 4) removedExpected.push_back(static_cast<std::uint32_t>(i));
  }
  EXPECT_EQ(removedNames, removedExpected);
  EXPECT_EQ(addedTracks, added);
  EXPECT_EQ(changedTracks, changed);
  // Kinds in their order: removed, added, changed.
  EXPECT_TRUE(std::is_sorted(changes.changes().begin(), changes.changes().end(),
                             [](const TrackChange& a, const TrackChange& b) { return a.kind < b.kind; }));
  // As removals and additions come first, their number is the position of the first changed track.
  // That is track 0, which went from 2 plays to 0.
  const TrackChange& first = changes.changes()[removedNames.size() + addedTracks.size()];
  LibraryChanges::KeyChangeReader reader(changes);
  const std::vector<KeyChange>& keys = reader.of(first);
  // One key only: the Track ID differs as well, 30000 against 0, but is not listed.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, "Play Count");
  EXPECT_EQ(changes.playsOf(first), 0);  // 2 fewer plays now: reset, and the new count 0
}

}  // namespace
