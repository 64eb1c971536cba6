/*
 * Checks the totals worked out for a list of tracks, from the wide sums to the text that shows
 * them. The first test feeds single values to the append functions and compares the text. The
 * others build small XML tracks, let TrackStatistics add them up by place, and compare the lines
 * and mostly also the JSON written from the same object. Expected texts are exact, so a change of
 * label, key order or rounding shows up here.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "analysis/total_text.h"
#include "analysis/track_statistics.h"
#include "output/statistics_forms.h"
#include "queried_entries.h"
#include "string_sink.h"

namespace {

// The cast comes before the shift: shifting a 64-bit or narrower 1 by 64 is undefined.
constexpr WideCount kTwoTo64 = WideCount(1) << 64;

// The append functions add to a string rather than return one, so each call starts from an empty
// string.
template <typename Append>
std::string textOf(Append append, WideCount value) {
  std::string out;
  append(out, value);
  return out;
}

TEST(TotalText, CountsDurationsAndSizes) {
  struct Case {
    // One signature for all three functions lets a single table drive them.
    void (*append)(std::string&, WideCount);
    WideCount value;
    const char* text;
  };
  // Durations are milliseconds cut down to whole seconds: 4745999 gives 4745 s, which is 1 h 19
  // min 5 s. Sizes are rounded to tenths, and from KiB on the unit moves up as soon as the next
  // one would round to 1.0: 0.95 MiB is 996147.2 bytes, so 996147 stays in KiB and 996148 does
  // not. Plain bytes stay exact up to 1023.
  const Case cases[] = {
      {appendWideCount, 0, "0"},
      {appendWideCount, kTwoTo64 + 5, "18446744073709551621"},
      {appendWideCount, ~WideCount(0), "340282366920938463463374607431768211455"},
      {appendDuration, 0, "0:00:00"},
      {appendDuration, 999, "0:00:00"},
      {appendDuration, 4745999, "1:19:05"},
      {appendDuration, 3599999, "0:59:59"},
      {appendDuration, WideCount(360000) * 1000 * 1000, "100000:00:00"},
      {appendDuration, kTwoTo64 * 1000, "5124095576030431:00:16"},
      // Either side of the last sum that is worked out in 64 bits.
      {appendDuration, kTwoTo64 - 1, "5124095576030:25:51"},
      {appendDuration, kTwoTo64, "5124095576030:25:51"},
      {appendByteSize, 0, "0 B"},
      {appendByteSize, 1023, "1023 B"},
      {appendByteSize, 1024, "1.0 KiB"},
      {appendByteSize, 1279, "1.2 KiB"},
      {appendByteSize, 1280, "1.3 KiB"},  // 1.25 KiB: halves round up
      {appendByteSize, 996147, "972.8 KiB"},
      {appendByteSize, 996148, "1.0 MiB"},  // the first size that is 1.0 MiB in tenths
      {appendByteSize, 1048575, "1.0 MiB"},
      {appendByteSize, 106115891, "101.2 MiB"},
      {appendByteSize, WideCount(3) << 30, "3.0 GiB"},
      {appendByteSize, WideCount(1) << 50, "1024.0 TiB"},  // TiB is the largest unit
      {appendByteSize, WideCount(1) << 70, "1073741824.0 TiB"},
      {appendByteSize, (kTwoTo64 - 1) / 16, "1048576.0 TiB"},
      {appendByteSize, (kTwoTo64 - 1) / 16 + 1, "1048576.0 TiB"},
  };
  // The value labels a failure, since some cases share their expected text.
  for (const Case& c : cases) EXPECT_EQ(textOf(c.append, c.value), c.text) << textOf(appendWideCount, c.value);
}

// The keys go in as raw XML without escaping; an empty string makes a track that has no keys but
// still counts.
std::string track(const std::string& keys) { return "<dict>" + keys + "</dict>"; }

// The statistics of every entry of `entries`, as lines and as JSON.
std::pair<std::string, std::string> statisticsOf(ArrayEntries& entries) {
  std::vector<std::size_t> places(entries.size());
  // Each place once, in document order.
  std::iota(places.begin(), places.end(), 0);
  TrackStatistics statistics(entries.document(), entries, places);
  StringSink lines, json;
  writeStatisticsLines(lines, statistics);
  writeStatisticsJson(json, statistics);
  // text() drains the sink's small block first, and the pair copies the strings, which would
  // otherwise end with the local sinks.
  return {lines.text(), json.text()};
}

// Time and size come from the first track alone: the negative, real and string values add nothing,
// not even the whole real 5000.0.
TEST(TrackStatistics, AddsOnlyIntegersOfAtLeastZero) {
  ArrayEntries entries(track("<key>Total Time</key><integer>4745999</integer><key>Size</key><integer>1048575</integer>"
                             "<key>Play Count</key><integer>9223372036854775807</integer>") +
                       track("<key>Total Time</key><integer>-5000</integer><key>Size</key><real>1e9</real>"
                             "<key>Play Count</key><integer>9223372036854775807</integer>") +
                       track("<key>Total Time</key><string>1000</string><key>Size</key><string>1</string>"
                             "<key>Play Count</key><integer>18446744073709551615</integer>") +
                       track("<key>Total Time</key><real>5000.0</real><key>Play Count</key><true/>") + track(""));
  auto [lines, json] = statisticsOf(entries);
  // Plays: 2 × (2^63 - 1) + 2^64 - 1, past both 2^63 and 2^64.
  EXPECT_EQ(lines,
            "Tracks: 5\nTotal time: 1:19:05\nTotal size: 1.0 MiB\nArtists: 0\nAlbums: 0\nGenres: 0\n"
            "Plays: 36893488147419103229\n");
  // JSON keeps raw milliseconds and bytes where the lines round, and writes a sum past 64 bits as
  // a plain number.
  EXPECT_EQ(json,
            "{\"Tracks\":5,\"Total Time\":4745999,\"Size\":1048575,\"Artists\":0,\"Albums\":0,\"Genres\":0,"
            "\"Play Count\":36893488147419103229}\n");
}

TEST(TrackStatistics, CountsDistinctTextsInTheFoldedForm) {
  ArrayEntries entries(
      // Artists: Björk composed, decomposed and in capitals is one; Genres
      // likewise; an artist that is no text is not counted.
      track("<key>Artist</key><string>Björk</string><key>Genre</key><string>Rock</string>"
            "<key>Album</key><string>Post</string>") +
      track("<key>Artist</key><string>Bjo\xCC\x88rk</string><key>Genre</key><string>ROCK</string>"
            "<key>Album</key><string>POST</string>") +
      track("<key>Artist</key><string>BJÖRK</string><key>Genre</key><string>rock</string>") +
      track("<key>Artist</key><integer>7</integer><key>Genre</key><string>Jazz</string>") +
      // Albums: the album artist before the artist; a track without either
      // has the empty one; a pair does not run together with another.
      track("<key>Artist</key><string>Someone</string><key>Album Artist</key><string>bjork</string>"
            "<key>Album</key><string>Post</string>") +
      track("<key>Album Artist</key><string>Björk</string><key>Album</key><string>post</string>") +
      track("<key>Album</key><string>Post</string>") + track("<key>Album</key><string>Post</string>") +
      track("<key>Album Artist</key><string>ab</string><key>Album</key><string>c</string>") +
      track("<key>Album Artist</key><string>a</string><key>Album</key><string>bc</string>") +
      track("<key>Artist</key><string>Björk</string><key>Album</key><integer>1</integer>"));
  // The two artists are björk and Someone: names given only as Album Artist do not count there.
  // The accent survives folding, so bjork and björk are separate album artists.
  auto [lines, json] = statisticsOf(entries);
  // Albums: (björk, post) ×3, (bjork, post), ("", post), (ab, c), (a, bc).
  EXPECT_EQ(lines, "Tracks: 11\nTotal time: 0:00:00\nTotal size: 0 B\nArtists: 2\nAlbums: 5\nGenres: 2\nPlays: 0\n");
  EXPECT_EQ(json,
            "{\"Tracks\":11,\"Total Time\":0,\"Size\":0,\"Artists\":2,\"Albums\":5,\"Genres\":2,\"Play Count\":0}\n");
}

TEST(TrackStatistics, ATrackAddedTwiceCountsTwice) {
  ArrayEntries entries(
      track("<key>Artist</key><string>A</string><key>Total Time</key><integer>61000</integer>"
            "<key>Size</key><integer>2048</integer><key>Play Count</key><integer>3</integer>"));
  // Place 0 is given twice, which statisticsOf cannot do. Sums double, as 2 × 61000 ms is 0:02:02
  // and 2 × 2048 bytes is 4.0 KiB, while the distinct artist stays one.
  TrackStatistics statistics(entries.document(), entries, {0, 0});
  StringSink lines;
  writeStatisticsLines(lines, statistics);
  EXPECT_EQ(lines.text(),
            "Tracks: 2\nTotal time: 0:02:02\nTotal size: 4.0 KiB\nArtists: 1\nAlbums: 0\nGenres: 0\nPlays: 6\n");
}

}  // namespace
