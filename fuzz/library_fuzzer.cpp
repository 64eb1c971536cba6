// Any bytes as the user's library file, through the whole load path: the
// reader, the track and playlist records, the loader, and the queries of
// tracks and of playlists with a few fixed filters, listing to /dev/null in
// each form, the analyses of the tracks, and a file per playlist in the home;
// every read cut in parts of a few bytes, read at once on several threads.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QXiTunesLibrary.h"
#include "export/csv_listing.h"
#include "export/library_plist_listing.h"
#include "export/playlist_files.h"
#include "output/statistics_forms.h"
#include "output/template_json_m3u.h"
#include "plist/xml_part_plan.h"
#include "query/listing_limit.h"
#include "query/where_expression.h"

namespace {

std::string home;

// The library file in a home of its own, made on first use and removed at exit.
const std::string& libraryFile() {
  static const std::string path = [] {
    char dir[] = "/tmp/trelmix-fuzz-XXXXXX";
    if (::mkdtemp(dir) == nullptr || ::setenv("HOME", dir, 1) != 0) std::abort();
    home = dir;
    std::filesystem::create_directories(home + "/Music/iTunes");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(home, ignored);
    });
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return home + "/Music/iTunes/iTunes Music Library.xml";
  }();
  return path;
}

std::vector<QXiTunesListingParameters> queries() {
  std::vector<QXiTunesListingParameters> all(6);
  all[1].name = "*a*";
  all[2].name = "[!b-y]*";
  all[2].genre = "*rock*";
  all[2].artist = "*[!e]";
  all[2].album = "?*";
  all[2].purchased = 1;
  all[3].artist = "?*";
  all[3].purchased = 0;
  all[3].tid = 1;
  all[4].playlist.emplace("*");
  all[5].name = "*e*";
  all[5].playlist.emplace("*/*");
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = libraryFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  plist::cutForTesting(1 + size % 251, 3, size % 3 == 0);
  static const std::vector<QXiTunesListingParameters> kQueries = queries();
  auto parsed = EntryTemplate::parse("%{Name}\\t%{Total Time}|%{Date Added}|%{Playlist Items}|%{path}%%");
  StandardOutput out;
  TemplateListing formatted(out, std::move(std::get<EntryTemplate>(parsed)), PathRewrite("/Users", "/home"));
  JsonListing json(out);
  M3uListing m3u(out, PathRewrite("/", "C:/"));
  QXiTunesListingForm lines(out);
  auto listPlaylists = [](QXiTunesListingParameters params, ListingSink& sink) {
    params.listed = QXiTunesListingParameters::Listed::Playlists;
    QXiTunesLibrary::listWithParameters(params, sink);
  };
  for (const QXiTunesListingParameters& params : kQueries) {
    QXiTunesLibrary::listContentsWithParameters(params);
    listPlaylists(params, lines);
    QXiTunesLibrary::listWithParameters(params, formatted);
    listPlaylists(params, json);
  }
  QXiTunesLibrary::listWithParameters(kQueries[0], json);
  QXiTunesLibrary::listWithParameters(kQueries[4], m3u);
  // The analyses: totals, groups by keys of every kind, then duplicates
  // among the tracks whose file is not there.
  QXiTunesListingParameters analysed;
  analysed.groupKeys = {KeyName::bare("Genre"), KeyName::bare("path"), KeyName::quoted("Total Time"),
                        KeyName::bare("stars"), KeyName::bare("Playlist Items")};
  analysed.pathRewrite = PathRewrite("/Users", "/home");
  QXiTunesLibrary::analyseTracksWithParameters(analysed, [&](const plist::Document& document, QueriedEntries& entries,
                                                             const std::vector<std::size_t>& places) {
    TrackStatistics statistics(document, entries, places);
    writeStatisticsLines(out, statistics);
    writeStatisticsJson(out, statistics);
    writeGroupTable(out, GroupStatistics(analysed.groupKeys, places, document, entries, GroupCells::Form::Text));
    writeGroupJsonLines(out, GroupStatistics(analysed.groupKeys, places, document, entries, GroupCells::Form::Json, 3));
  });
  analysed.narrowing = TrackNarrowing{true, true, analysed.groupKeys, ListingLimit{ListingLimit::Measure::Count, 5}};
  QXiTunesLibrary::listWithParameters(analysed, json);
  CsvListing csv(out, {KeyName::bare("Name"), KeyName::bare("path"), KeyName::quoted("Playlist Items")},
                 PathRewrite("/Users", "/home"));
  QXiTunesLibrary::listWithParameters(kQueries[5], csv);
  listPlaylists(kQueries[0], csv);
  // Smart playlists evaluated now, their rules and limits shown, and the
  // playlists that hold each track.
  QXiTunesListingParameters live = kQueries[4];
  live.live = true;
  live.query = ListingQuery(
      std::get<WhereExpression>(WhereExpression::parse("playlist ~ \"*\" or media kind or Date Added in last 2 weeks")),
      std::nullopt, parseListingLimit("1 hour"));
  TemplateListing ruled(out, std::get<EntryTemplate>(EntryTemplate::parse("%{Name}|%{rules}|%{limit}|%{playlist}")),
                        PathRewrite());
  QXiTunesLibrary::listWithParameters(live, ruled);
  listPlaylists(live, ruled);
  LibraryPlistListing library(out, PathRewrite("/", "/m"));
  QXiTunesLibrary::listWithParameters(kQueries[4], library);
  PlaylistFilesListing files(out, home + "/playlists", PathRewrite());
  QXiTunesLibrary::listWithParameters(kQueries[0], files);
  out.finish();
  plist::cutForTesting(0);
  return 0;
}
