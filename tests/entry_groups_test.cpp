/*
 * Groups library entries by the values of chosen keys and checks the groups, their printed cells,
 * their sums and the duplicates found through them. Small XML dictionaries become ArrayEntries, a
 * key list is parsed to KeyNames, and EntryGroups gives each place a group number in order of
 * first appearance. GroupCells then prints a group's keys from its first entry, and
 * GroupStatistics adds up the figures behind the table and the JSON lines. The last test runs all
 * of this over 9000 entries, at once and on one core, and expects the same text from both.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <variant>
#include <vector>

#include "analysis/duplicate_tracks.h"
#include "analysis/entry_groups.h"
#include "analysis/group_statistics.h"
#include "analysis/track_statistics.h"
#include "one_core.h"
#include "output/statistics_forms.h"
#include "queried_entries.h"
#include "string_sink.h"

namespace {

// An empty argument gives an empty dictionary: an entry that takes up a place but lacks every key.
std::string track(const std::string& keys) { return "<dict>" + keys + "</dict>"; }

// Text that does not parse marks the test as failed and gives no keys, where a plain std::get
// would throw.
std::vector<KeyName> keysOf(const std::string& text) {
  auto parsed = parseGroupKeys(text);
  EXPECT_TRUE(std::holds_alternative<std::vector<KeyName>>(parsed)) << text;
  return std::holds_alternative<std::vector<KeyName>>(parsed) ? std::get<std::vector<KeyName>>(parsed)
                                                              : std::vector<KeyName>{};
}

// The places run from 0 in document order, so an index into this list and the entry's own place
// are the same number. The helpers below rely on that when they use one for the other.
std::vector<std::size_t> everyPlace(const ArrayEntries& entries) {
  std::vector<std::size_t> places(entries.size());
  std::iota(places.begin(), places.end(), 0);
  return places;
}

TEST(GroupKeys, ParseAsSortKeysWithoutDirections) {
  struct Case {
    const char* text;
    const char* keys;  // each as "kind:text", joined by '|'; or the error
  };
  // Spaces around a key go but those inside it stay, and a key named twice is kept twice. As there
  // are no directions, desc after a bare key belongs to its name, while after a quoted key it is
  // an error.
  const Case cases[] = {
      {"Genre", "bare:Genre"},
      {" Artist ,  Album   Artist ", "bare:Artist|bare:Album   Artist"},
      {"Genre, Genre", "bare:Genre|bare:Genre"},
      {"Name desc", "bare:Name desc"},
      {"\"Play Count\", path, stars", "quoted:Play Count|path:path|stars:stars"},
      {"", "an empty key"},
      {"Genre,", "an empty key"},
      {"\"Genre\" desc", "\"desc\" after a quoted key"},
      {"\"Genre", "unclosed quote"},
      {"Rock and Roll", "a bare key holds no \"and\"; quote the key"},
  };
  for (const Case& c : cases) {
    auto parsed = parseGroupKeys(c.text);
    std::string keys;
    // An error and a list of keys end up in the same string, so one comparison serves both kinds
    // of case.
    if (const auto* error = std::get_if<std::string>(&parsed)) {
      keys = *error;
    } else {
      for (const KeyName& key : std::get<std::vector<KeyName>>(parsed)) {
        // Indexed by the number of the key's kind, so the order here must be that of the
        // enumerators.
        static const char* const kKinds[] = {"bare", "quoted", "path", "stars"};
        if (!keys.empty()) keys += '|';
        keys += std::string(kKinds[static_cast<int>(key.kind)]) + ":" + key.text;
      }
    }
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

// The group of each entry and the text each group shows of its keys.
std::string groupsOf(ArrayEntries& entries, const std::string& keys) {
  // The result is each entry's group number, then the cells of each group in turn. Two entries of
  // one group and a third apart, under one key, read as "0,0,1, |x| |y|".
  EntryGroups groups(keysOf(keys), everyPlace(entries), entries.document(), entries);
  GroupCells cells(keysOf(keys), entries.document(), GroupCells::Form::Text);
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) out += std::to_string(groups.groupOf(i)) + ",";
  for (std::uint32_t group = 0; group < groups.count(); ++group) {
    out += " |";
    for (std::size_t k = 0; k < cells.keys(); ++k) {
      std::string cell;
      // The cells come from the group's first entry, so its spelling stands for the whole group.
      // appendCell returns false for a key that the entry lacks, which keeps an absent key apart
      // from an empty text.
      out += (cells.appendCell(entries, groups.firstPlace(group), k, cell) ? cell : "(absent)") + "|";
    }
  }
  return out;
}

// A track for each value, under `key` (none for an empty value).
ArrayEntries tracksWith(const std::string& key, const std::vector<std::string>& values) {
  std::string tracks;
  for (const std::string& value : values) tracks += track(value.empty() ? "" : "<key>" + key + "</key>" + value);
  return ArrayEntries(tracks);
}

TEST(EntryGroups, TextsFoldedNumbersByValueOtherKindsByTheirText) {
  ArrayEntries entries = tracksWith(
      "Genre", {// Texts: case and composition fold together, shown as the first spells them.
                "<string>Música</string>", "<string>MU\xCC\x81SICA</string>", "<string>música</string>", "",
                "<string>Musica</string>",
                // Numbers by value, the text of one apart; every NaN one value.
                "<integer>1999</integer>", "<real>1999.0</real>", "<string>1999</string>", "<real>nan</real>",
                "<real>nan</real>",
                // Other kinds by their text; a date and the text it prints apart.
                "<true/>", "<string>true</string>", "<date>2020-01-02T03:04:05Z</date>",
                "<date>2020-01-02T03:04:05Z</date>", "<array/>", "<dict/>", "<string>a\tb\r\nc&#13;d</string>"});
  // Seventeen entries make twelve groups. Groups 3 and 4 both print 1999, and 6 and 7 both print
  // true, because a number or a boolean never joins a string of the same text. In the last cell
  // the tab, the line end and the carriage return each show as one space.
  EXPECT_EQ(groupsOf(entries, "Genre"),
            "0,0,0,1,2,3,3,4,5,5,6,7,8,8,9,10,11, |Música| |(absent)| |Musica| |1999| |1999| |nan| |true| |true|"
            " |2020-01-02T03:04:05Z| |[]| |{}| |a b c d|");
}

TEST(EntryGroups, NumbersAreEqualByValueWhateverTheirKind) {
  // Comparing as doubles would not do: 2^64 - 1 would round to 2^64 and join the real after it,
  // and 2^63 - 1 at the end would join the first group. Zero and minus zero do share a group, as
  // do 0.5 and 5e-1.
  ArrayEntries entries =
      tracksWith("Size", {"<integer>9223372036854775808</integer>",  // 2^63, past the signed range
                          "<real>9223372036854775808.0</real>",
                          "<integer>18446744073709551615</integer>",  // 2^64 - 1: no double is it
                          "<real>18446744073709551615.0</real>",      // the double 2^64
                          "<integer>0</integer>", "<real>-0.0</real>", "<integer>-9223372036854775808</integer>",
                          "<real>-9223372036854775808.0</real>", "<real>0.5</real>", "<real>5e-1</real>",
                          "<integer>9223372036854775807</integer>"});
  EXPECT_EQ(groupsOf(entries, "Size"),
            "0,0,1,2,3,3,4,4,5,5,6, |9223372036854775808| |18446744073709551615| |18446744073709551616| |0|"
            " |-9223372036854775808| |0.5| |9223372036854775807|");
}

// Runs of entries alike, as a library lists an album's tracks: an entry
// joins the previous one's group only when every key agrees, and a run that
// comes back, however spelt, finds its earlier group.
TEST(EntryGroups, RunsOfEntriesAlikeUnderEveryKey) {
  // An empty album leaves the key out altogether, so the entry has no Album rather than an empty
  // one.
  auto entry = [](const char* artist, const char* album) {
    std::string keys = std::string("<key>Artist</key><string>") + artist + "</string>";
    return track(*album ? keys + "<key>Album</key><string>" + album + "</string>" : keys);
  };
  // The fifth entry, with boy in lower case, and the last one both go back to group 0 after other
  // runs. XBoy without an album must stay apart from X with Boy, so the texts of the keys cannot
  // simply be joined.
  ArrayEntries entries(entry("X", "Boy") + entry("X", "Boy") + entry("X", "") + entry("X", "") + entry("X", "boy") +
                       entry("Y", "Boy") + entry("Y", "Boy") + entry("XBoy", "") + entry("X", "Boy"));
  EXPECT_EQ(groupsOf(entries, "Artist, Album"), "0,0,1,1,0,2,2,3,0, |X|Boy| |X|(absent)| |Y|Boy| |XBoy|(absent)|");
}

TEST(EntryGroups, APathIsKeptForItsGroupThoughTheNextReplacesIt) {
  // The paths are given beside the dictionaries, one for each track in order, and the third track
  // has none. The first two differ only in case.
  ArrayEntries entries(track("<key>Name</key><string>a</string>") + track("<key>Name</key><string>b</string>") +
                           track("<key>Name</key><string>c</string>") + track("<key>Name</key><string>d</string>"),
                       {"/Music/Song.mp3", "/MUSIC/song.mp3", std::nullopt, "/Music/Other.mp3"});
  // The names differ, so each track is a group of its own and must show its own path, in both
  // columns that ask for it. The cells are printed after all four tracks have been grouped.
  EXPECT_EQ(groupsOf(entries, "path, Name, PATH"),
            "0,1,2,3, |/Music/Song.mp3|a|/Music/Song.mp3| |/MUSIC/song.mp3|b|/MUSIC/song.mp3| |(absent)|c|(absent)|"
            " |/Music/Other.mp3|d|/Music/Other.mp3|");
  // By path alone the first two fold together, and the group shows the spelling of the first.
  EXPECT_EQ(groupsOf(entries, "path"), "0,0,1,2, |/Music/Song.mp3| |(absent)| |/Music/Other.mp3|");
}

TEST(DuplicateTracks, GroupsOfTwoOrMoreInTheOrderOfTheirFirstTrack) {
  ArrayEntries entries(track("<key>Name</key><string>A</string><key>Artist</key><string>X</string>") +
                       track("<key>Name</key><string>B</string>") +
                       track("<key>Name</key><string>a</string><key>Artist</key><string>x</string>") +
                       track("<key>Name</key><string>B</string>") + track("<key>Kind</key><string>one</string>") +
                       track("<key>Kind</key><string>two</string>") +
                       track("<key>Name</key><string>C</string><key>Artist</key><string>Y</string>") +
                       track("<key>Name</key><string>A</string><key>Artist</key><string>X</string>") +
                       track("<key>Name</key><string>A</string><key>Artist</key><string>Z</string>"));
  struct Case {
    std::vector<std::size_t> places;
    std::vector<KeyName> keys;
    std::vector<std::size_t> duplicates;
  };
  // In the first case places 0, 2 and 7 are alike, then 1 and 3, then 4 and 5, which differ only
  // in Kind; 8 stands alone and is left out. The second case lists the places backwards and gets
  // its groups, and the places within them, in that order. By Name alone, 8 joins the first group.
  const Case cases[] = {
      // Absent keys are a value of their own; a track listed twice is its
      // own duplicate.
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 6}, defaultDuplicateKeys(), {0, 2, 7, 1, 3, 4, 5, 6, 6}},
      {{7, 6, 5, 4, 3, 2, 1, 0, 8}, defaultDuplicateKeys(), {7, 2, 0, 5, 4, 3, 1}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, keysOf("Name"), {0, 2, 7, 8, 1, 3, 4, 5}},
      {{0, 6, 8}, defaultDuplicateKeys(), {}},
      {{}, defaultDuplicateKeys(), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(duplicatePlaces(c.keys, c.places, entries.document(), entries), c.duplicates) << c.places.size();
  }
}

// The length counts blocks, not bytes: each block is three bytes in UTF-8.
std::string bar(std::size_t length) {
  std::string blocks;
  for (std::size_t i = 0; i < length; ++i) blocks += "\u2588";
  return blocks;
}

// The table and the JSON lines of `entries` grouped by `keys`, their first
// `limit` groups.
std::pair<std::string, std::string> groupFormsOf(ArrayEntries& entries, const std::string& keys,
                                                 std::optional<std::uint64_t> limit = std::nullopt) {
  StringSink table, json;
  // The statistics are built twice because the form of the cells is chosen when they are made:
  // Text for the table, Json for the lines. Without a limit every group is written.
  writeGroupTable(table, GroupStatistics(keysOf(keys), everyPlace(entries), entries.document(), entries,
                                         GroupCells::Form::Text, limit));
  writeGroupJsonLines(json, GroupStatistics(keysOf(keys), everyPlace(entries), entries.document(), entries,
                                            GroupCells::Form::Json, limit));
  return {table.text(), json.text()};
}

// Twelve Rock tracks, five Jazz and three without a genre, interleaved; each
// group's figures on its first track.
ArrayEntries threeGenres() {
  std::string tracks;
  int rock = 0, jazz = 0, none = 0;
  for (int i = 0; i < 20; ++i) {
    // Remainders 0 and 1 give ten Rock tracks and remainder 2 gives five Jazz. Remainder 3 gives
    // the three without a genre at 3, 7 and 11, and then 15 and 19 fall through to the last branch
    // and bring Rock to twelve.
    if (i % 4 < 2 && rock < 12) {
      // The increment inside the condition both counts the track and picks the first one, which
      // alone carries the figures; the group's sums are therefore just these numbers.
      tracks +=
          track("<key>Genre</key><string>Rock</string>" +
                std::string(rock++ == 0 ? "<key>Total Time</key><integer>2890000</integer><key>Size</key>"
                                          "<integer>106115891</integer><key>Play Count</key><integer>301</integer>"
                                        : ""));
    } else if (i % 4 == 2 && jazz < 5) {
      tracks += track("<key>Genre</key><string>Jazz</string>" +
                      std::string(jazz++ == 0 ? "<key>Total Time</key><integer>1300000</integer><key>Size</key>"
                                                "<integer>41943040</integer><key>Play Count</key><integer>44</integer>"
                                              : ""));
    } else if (none < 3) {
      tracks += track(none++ == 0 ? "<key>Total Time</key><integer>555000</integer><key>Size</key>"
                                    "<integer>17301504</integer><key>Play Count</key><integer>0</integer>"
                                  : "");
    } else {
      tracks += track("<key>Genre</key><string>Rock</string>");
      ++rock;
    }
  }
  // The tables expected below rest on these counts, so a change to the loop shows up here first.
  EXPECT_EQ(rock, 12);
  EXPECT_EQ(jazz, 5);
  EXPECT_EQ(none, 3);
  return ArrayEntries(tracks);
}

TEST(GroupTable, RowsByTracksWithTheirTotalsAndBars) {
  ArrayEntries entries = threeGenres();
  auto [table, json] = groupFormsOf(entries, "Genre");
  // Rock has the most tracks and gets the full bar of 30 blocks. The others are in proportion,
  // with halves rounded up: 5 of 12 is 12.5, so 13, and 3 of 12 is 7.5, so 8. A time of 2890000 ms
  // is 2890 s, or 0:48:10.
  EXPECT_EQ(table,
            "Genre   Tracks     Time       Size  Plays\n"
            "Rock        12  0:48:10  101.2 MiB    301  " +
                bar(30) +
                "\n"
                "Jazz         5  0:21:40   40.0 MiB     44  " +
                bar(13) +
                "\n"
                "(none)       3  0:09:15   16.5 MiB      0  " +
                bar(8) + "\n");
  // The lines keep plain milliseconds and bytes, and a missing genre is null where the table
  // prints (none).
  EXPECT_EQ(json,
            "{\"Genre\":\"Rock\",\"Tracks\":12,\"Total Time\":2890000,\"Size\":106115891,\"Play Count\":301}\n"
            "{\"Genre\":\"Jazz\",\"Tracks\":5,\"Total Time\":1300000,\"Size\":41943040,\"Play Count\":44}\n"
            "{\"Genre\":null,\"Tracks\":3,\"Total Time\":555000,\"Size\":17301504,\"Play Count\":0}\n");
  // Column widths come from the rows that are shown: without (none) the first column shrinks from
  // six to five. The heading keeps the spelling of the key as it was asked for.
  auto [firstTwo, firstTwoJson] = groupFormsOf(entries, "genre", 2);
  EXPECT_EQ(firstTwo,
            "genre  Tracks     Time       Size  Plays\n"
            "Rock       12  0:48:10  101.2 MiB    301  " +
                bar(30) +
                "\n"
                "Jazz        5  0:21:40   40.0 MiB     44  " +
                bar(13) + "\n");
  // With no groups to show, by the limit or for want of tracks, the table is its heading alone and
  // the JSON is empty.
  EXPECT_EQ(groupFormsOf(entries, "Genre", 0).first, "Genre  Tracks  Time  Size  Plays\n");
  ArrayEntries noTracks("");
  EXPECT_EQ(groupFormsOf(noTracks, "\"Album Artist\", stars"),
            std::make_pair(std::string("Album Artist  stars  Tracks  Time  Size  Plays\n"), std::string()));
}

TEST(GroupTable, ColumnsAlignInTerminalColumns) {
  // A wide character counts two columns, a combining mark none; ties keep
  // the order in which their groups first appear.
  ArrayEntries entries(track("<key>Artist</key><string>e\xCC\x81te</string><key>Year</key><integer>7</integer>") +
                       track("<key>Artist</key><string>日本</string><key>Genre</key><string>Rock</string>"
                             "<key>Year</key><integer>1999</integer>") +
                       track("<key>Artist</key><string>日本</string><key>Genre</key><string>rock</string>"
                             "<key>Year</key><real>1999</real>") +
                       track("<key>Artist</key><string>Ab</string><key>Genre</key><string>Jazz</string>"
                             "<key>Year</key><string>1999</string><key>Size</key><integer>1048576</integer>"));
  auto [table, json] = groupFormsOf(entries, "Artist, Genre, Year");
  // The group of two tracks comes first though it appears second, and the two groups of one track
  // follow in order of appearance. 日本 fills four columns and the accented text three, so they get
  // four and five spaces to reach the next column.
  EXPECT_EQ(table,
            "Artist  Genre   Year  Tracks     Time     Size  Plays\n"
            "日本    Rock    1999       2  0:00:00      0 B      0  " +
                bar(30) +
                "\n"
                "e\xCC\x81te     (none)  7          1  0:00:00      0 B      0  " +
                bar(15) +
                "\n"
                "Ab      Jazz    1999       1  0:00:00  1.0 MiB      0  " +
                bar(15) + "\n");
  // A year keeps its kind: the integer 1999, which the real 1999 joined, is written as a number,
  // and the string 1999 in quotes.
  EXPECT_EQ(json,
            "{\"Artist\":\"日本\",\"Genre\":\"Rock\",\"Year\":1999,\"Tracks\":2,\"Total Time\":0,\"Size\":0,"
            "\"Play Count\":0}\n"
            "{\"Artist\":\"e\xCC\x81te\",\"Genre\":null,\"Year\":7,\"Tracks\":1,\"Total Time\":0,\"Size\":0,"
            "\"Play Count\":0}\n"
            "{\"Artist\":\"Ab\",\"Genre\":\"Jazz\",\"Year\":\"1999\",\"Tracks\":1,\"Total Time\":0,"
            "\"Size\":1048576,\"Play Count\":0}\n");
}

// A group's sums are exact past 2^64, as the library's are, in its table,
// its JSON and its order.
TEST(GroupTable, SumsPastTwoTo64StayExact) {
  const std::string most = "<integer>18446744073709551615</integer>";  // 2^64 - 1
  ArrayEntries entries(
      track("<key>Genre</key><string>A</string><key>Total Time</key>" + most + "<key>Size</key>" + most +
            "<key>Play Count</key>" + most) +
      track("<key>Genre</key><string>B</string><key>Play Count</key><integer>5</integer>") +
      track("<key>Genre</key><string>A</string><key>Total Time</key><integer>1000</integer><key>Size</key>"
            "<integer>1</integer><key>Play Count</key><integer>2</integer>"));
  StringSink json;
  // This key puts the group with the fewest plays first. A has 2^64 - 1 plus 2 plays, that is 2^64
  // + 1; a sum kept in 64 bits would wrap to 1 and put A before B with its 5.
  const std::vector<GroupSortKey> byPlays = {{GroupSortKey::Column::Plays, 0, false}};
  writeGroupJsonLines(json, GroupStatistics(keysOf("Genre"), everyPlace(entries), entries.document(), entries,
                                            GroupCells::Form::Json, std::nullopt, byPlays));
  EXPECT_EQ(json.text(),
            "{\"Genre\":\"B\",\"Tracks\":1,\"Total Time\":0,\"Size\":0,\"Play Count\":5}\n"
            "{\"Genre\":\"A\",\"Tracks\":2,\"Total Time\":18446744073709552615,\"Size\":18446744073709551616,"
            "\"Play Count\":18446744073709551617}\n");
  const std::string table = groupFormsOf(entries, "Genre").first;
  // The line break in front ties the match to the start of a row, and the bar is left out of it.
  // A's size is 2^64 bytes, which is 2^24 or 16777216 TiB.
  EXPECT_NE(table.find("\nA           2  5124095576030:25:52  16777216.0 TiB  18446744073709551617  "),
            std::string::npos)
      << table;
}

// Cells longer than a word of bytes, with wide characters, combining marks
// and control bytes past their first eight.
TEST(GroupTable, LongCellsAlignInTerminalColumns) {
  ArrayEntries entries(track("<key>Artist</key><string>abcdefgh日本</string>") +
                       track("<key>Artist</key><string>abcdefghe\xCC\x81</string>") +
                       track("<key>Artist</key><string>abcdefgh\x7F</string>") +
                       track("<key>Artist</key><string>abcdefghij</string>"));
  const std::string table = groupFormsOf(entries, "Artist").first;
  const std::string row = "       1  0:00:00   0 B      0  " + bar(30) + "\n";
  // The widest cell has 8 + 4 = 12 columns. The combining mark and the control byte 7F count none,
  // so those cells are 9 and 8 wide and get three and four spaces of padding. Each group has one
  // track, so the bars are all full and the order is that of the entries.
  EXPECT_EQ(table,
            "Artist        Tracks     Time  Size  Plays\n"
            "abcdefgh日本" +
                row + "abcdefghe\xCC\x81   " + row + "abcdefgh\x7F    " + row + "abcdefghij  " + row);
}

// Many entries are grouped and counted on several threads, a slice each:
// what one thread finds. The groups cross the slices' bounds, spelt in other
// cases and compositions there, in runs of entries alike.
TEST(EntryGroups, ManyEntriesAreGroupedAsOnOneThread) {
  // Six spellings of three artists, once case and composition are folded.
  const char* const kArtists[] = {"Björk", "Bjo\xCC\x88rk", "BJÖRK", "The Band", "the band", "Solo"};
  std::string tracks;
  for (int i = 0; i < 9000; ++i) {
    // Seven tracks in a row share an album number, which makes the runs. Album names repeat after
    // 700 numbers, so names from the start come back far later in the list.
    const int album = i / 7;
    std::string keys =
        "<key>Name</key><string>" + std::string(i % 5 == 0 ? "Song " : "song ") + std::to_string(i % 611) + "</string>";
    if (album % 11 != 0) keys += "<key>Artist</key><string>" + std::string(kArtists[album % 6]) + "</string>";
    if (album % 4 == 0) keys += "<key>Album Artist</key><string>Various</string>";
    keys += "<key>Album</key><string>Album " + std::to_string(album % 700) + "</string>";
    // The text of the genre changes case with every other album, and every ninth album has the
    // integer 3 instead.
    keys += album % 9 == 0 ? "<key>Genre</key><integer>3</integer>"
                           : "<key>Genre</key><string>" + std::string(album % 2 ? "Rock" : "ROCK") + "</string>";
    keys += "<key>Total Time</key><integer>" + std::to_string(1000 * i) + "</integer>";
    if (i % 3 == 0) keys += "<key>Podcast</key><true/>";
    if (album % 5 == 0) keys += "<key>Movie</key><true/>";
    tracks += track(keys);
  }
  ArrayEntries entries(tracks);
  const std::vector<std::size_t> places = everyPlace(entries);
  // Everything found is turned into text, so the two runs can be compared string by string: three
  // strings for each list of keys, then the statistics.
  auto analyses = [&] {
    std::vector<std::string> found;
    for (const char* keys : {"Artist, Album", "Genre", "Name", "media kind, Genre"}) {
      found.push_back(groupsOf(entries, keys));
      found.push_back(groupFormsOf(entries, keys).first);
      std::vector<std::size_t> duplicates = duplicatePlaces(keysOf(keys), places, entries.document(), entries);
      // The count and the last place stand for the whole list. Taking the last one needs a list
      // that is not empty, which holds because each of these key lists has repeats among the
      // tracks.
      found.push_back(std::to_string(duplicates.size()) + " " + std::to_string(duplicates.back()));
    }
    StringSink lines;
    writeStatisticsLines(lines, TrackStatistics(entries.document(), entries, places));
    found.push_back(lines.text());
    return found;
  };
  const std::vector<std::string> atOnce = analyses();
  const std::vector<std::string> single = onOneCore(analyses);
  ASSERT_EQ(atOnce.size(), single.size());
  // The strings are long, so a failure prints only the index: 0 to 11 go by key list in threes,
  // and 12 is the statistics.
  for (std::size_t i = 0; i < atOnce.size(); ++i) EXPECT_TRUE(atOnce[i] == single[i]) << i;
  // The times add up to 1000 times the sum of 0 to 8999, which is 40495500 seconds or 11248:45:00.
  // Rock and ROCK count as one genre, and the integer 3 adds none.
  EXPECT_EQ(atOnce.back(),
            "Tracks: 9000\nTotal time: 11248:45:00\nTotal size: 0 B\nArtists: 3\nAlbums: 1099\nGenres: 1\nPlays: 0\n");
}

}  // namespace
