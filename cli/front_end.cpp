#include "cli/front_end.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <utility>

#include "QXiTunesLibrary.h"
#include "analysis/duplicate_tracks.h"
#include "analysis/entry_groups.h"
#include "analysis/group_statistics.h"
#include "analysis/track_statistics.h"
#include "cli/changes_command.h"
#include "cli/command_line.h"
#include "cli/command_line_words.h"
#include "cli/option_list.h"
#include "export/csv_listing.h"
#include "export/file_url.h"
#include "export/library_plist_listing.h"
#include "export/playlist_files.h"
#include "output/library_summary_forms.h"
#include "output/statistics_forms.h"
#include "output/template_json_m3u.h"
#include "plist/text_conversions.h"
#include "query/date_interval.h"
#include "query/listing_limit.h"

namespace {

constexpr int kStatusFailure = 1;
// 2001-01-01T00:00:00Z, where the dates of a property list count from.
constexpr double kUnixSecondsAt2001 = 978307200;
constexpr int kStatusMisuse = 2;

constexpr char kMissingLibraryHint[] =
    "trelmix: iTunes writes this file while \"Share iTunes Library XML with other applications\" is on"
    " (Preferences > Advanced), and File > Library > Export Library... writes one: save it at the path above\n";

void printUsage(const char* programName) {
  static constexpr char kOptionLines[] =
      "          --list   [-name search] [-genre search]\n"
      "                   [-artist search] [-tid trackid]\n"
      "                   [-purchased y|n]\n";
  std::fprintf(stderr, "Usage: %s\n", programName);
  std::fwrite(kOptionLines, 1, sizeof kOptionLines - 1, stderr);
}

using enum Option;

PathRewrite pathRewriteOf(const CommandLine& line) {
  const std::string* pathFrom = line.text(PathFrom);
  const std::string* pathTo = line.text(PathTo);
  return pathFrom != nullptr && pathTo != nullptr ? PathRewrite(*pathFrom, *pathTo) : PathRewrite();
}

QXiTunesListingParameters listingParameters(const CommandLine& line, Command command) {
  QXiTunesListingParameters params;
  auto take = [&line](Option option, auto& field) {
    if (const std::string* text = line.text(option)) field = *text;
  };
  take(Playlist, params.playlist);
  take(Library, params.library);
  params.allTracks = line.given(All);
  params.live = line.given(Live);
  if (command == Command::Playlists) return params;
  params.pathRewrite = pathRewriteOf(line);
  take(Name, params.name);
  take(Genre, params.genre);
  take(Artist, params.artist);
  take(Album, params.album);
  if (line.given(Purchased)) {
    const std::string* text = line.text(Purchased);
    params.purchased = text != nullptr && *text == "y" ? 1 : 0;
  }
  if (std::optional<std::int32_t> tid = line.number(Tid)) params.tid = *tid;
  return params;
}

// -where, -sort and -by parsed once, up front: whether they read a track's
// path decides a check that comes before their own.
struct QueryOptions {
  std::optional<std::variant<WhereExpression, std::string>> where;
  std::optional<std::variant<SortKeys, std::string>> sort;
  std::optional<std::variant<std::vector<KeyName>, std::string>> by;

  explicit QueryOptions(const CommandLine& line) {
    if (const std::string* text = line.text(Where)) where = WhereExpression::parse(*text);
    if (const std::string* text = line.text(Sort)) sort = SortKeys::parse(*text);
    if (const std::string* text = line.text(By)) by = parseGroupKeys(*text);
  }
  bool readsPath() const {
    const auto* expression = where ? std::get_if<WhereExpression>(&*where) : nullptr;
    const auto* keys = sort ? std::get_if<SortKeys>(&*sort) : nullptr;
    return (expression != nullptr && expression->readsPath()) || (keys != nullptr && keys->readsPath());
  }
  bool groupsByPath() const {
    const auto* keys = by ? std::get_if<std::vector<KeyName>>(&*by) : nullptr;
    return keys != nullptr && namesPath(*keys);
  }

  // The query, or nothing when a part of it is refused, which is then said:
  // the expression, then the keys, then the count. `limit` and `sortAfter`,
  // when given, take the count and the keys instead of the query, for what
  // comes after the query. Where it counts groups or playlists (`countOnly`)
  // it has no unit.
  std::optional<ListingQuery> take(const CommandLine& line, bool countOnly,
                                   std::optional<ListingLimit>* limit = nullptr,
                                   std::optional<SortKeys>* sortAfter = nullptr) {
    std::optional<WhereExpression> expression;
    std::optional<SortKeys> keys;
    if (where) {
      if (const auto* error = std::get_if<std::string>(&*where)) return refused("-where", *error);
      expression = std::move(std::get<WhereExpression>(*where));
    }
    if (sort) {
      if (const auto* error = std::get_if<std::string>(&*sort)) return refused("-sort", *error);
      keys = std::move(std::get<SortKeys>(*sort));
    }
    std::optional<ListingLimit> count;
    if (const std::string* text = line.text(Limit)) {
      count = parseListingLimit(*text);
      if (!count) return refused("-limit", "not a count: " + *text);
      if (countOnly && !count->isCount()) return refused("-limit", "a count only here");
    }
    if (limit != nullptr) *limit = std::exchange(count, std::nullopt);
    if (sortAfter != nullptr) *sortAfter = std::exchange(keys, std::nullopt);
    return ListingQuery(std::move(expression), std::move(keys), count);
  }

 private:
  static std::nullopt_t refused(const char* option, const std::string& why) {
    std::fprintf(stderr, "trelmix: %s: %s\n", option, why.c_str());
    return std::nullopt;
  }
};

// The options of the exports. On a command line that holds one of their
// words, the combining of forms and the refusal of -pathfrom are checked
// after the query and the analyses, together with their own.
struct ExportOptions {
  bool given = false;
  std::optional<std::variant<SortKeys, std::string>> csv;

  explicit ExportOptions(const CommandLine& line)
      : given(line.given(PlaylistId) || line.given(M3uDir) || line.given(Csv) || line.given(SafeCells) ||
              line.given(Plist)) {
    if (const std::string* text = line.text(Csv)) csv = SortKeys::parse(*text, SortKeys::Directions::None);
  }
  bool csvReadsPath() const {
    const auto* keys = csv ? std::get_if<SortKeys>(&*csv) : nullptr;
    return keys != nullptr && keys->readsPath();
  }
  // The keys of -csv, checked.
  std::vector<KeyName> csvKeys() const {
    std::vector<KeyName> names;
    if (const auto* keys = csv ? std::get_if<SortKeys>(&*csv) : nullptr) {
      for (const SortKeys::Key& key : keys->keys()) names.push_back(key.name);
    }
    return names;
  }
};

// Whether the listing reads its tracks' paths, which -pathfrom and -pathto
// move: the one list that an option reading them joins.
bool readsTrackPaths(const CommandLine& line, Command command, const QueryOptions& query,
                     const ExportOptions& exports) {
  if (command == Command::Stats) return query.readsPath() || query.groupsByPath();
  if (command == Command::Changes) return query.readsPath() || exports.csvReadsPath() || changeKeysReadPath(line);
  return command == Command::List && (line.given(Format) || line.given(M3u) || query.readsPath() ||
                                      line.given(Missing) || (line.given(Duplicates) && query.groupsByPath()) ||
                                      exports.csvReadsPath() || line.given(M3uDir) || line.given(Plist));
}

// Refusals that more than one check makes.
constexpr char kFormsCombined[] = "-format, --json and --m3u cannot be combined";
constexpr char kNoTrackPathRead[] = "-pathfrom and -pathto: nothing in this command reads a track path";
constexpr char kStatisticsForms[] = "--stats writes a table or --json";

// The checks of the output form, and its template: false when one refused,
// which is then said. The options given without a value have been refused
// before.
bool formChecked(const CommandLine& line, Command command, const ExportOptions& exports, bool readsPaths,
                 std::optional<EntryTemplate>& entryTemplate) {
  const std::string* format = line.text(Format);
  if (!exports.given && (format != nullptr) + line.given(Json) + line.given(M3u) > 1) return refuse(kFormsCombined);
  const std::string* pathFrom = line.text(PathFrom);
  if ((pathFrom == nullptr) != (line.text(PathTo) == nullptr)) return refuse("-pathfrom and -pathto go together");
  if (line.given(M3u) && command == Command::Playlists) return refuse("--m3u lists tracks only");
  if (!exports.given && pathFrom != nullptr && !readsPaths) return refuse(kNoTrackPathRead);
  if (format != nullptr) {
    auto parsed = EntryTemplate::parse(*format);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "trelmix: -format: %s\n", error->c_str());
      return false;
    }
    entryTemplate = std::move(std::get<EntryTemplate>(parsed));
  }
  return true;
}

// The checks of the exports, after those of the analyses.
bool exportsChecked(const CommandLine& line, Command command, const ExportOptions& exports, bool readsPaths) {
  const int standardOutputForms = line.given(Format) + line.given(Json) + line.given(M3u);
  const int exportForms = line.given(Csv) + line.given(Plist) + line.given(M3uDir);
  if (standardOutputForms + exportForms > 1) {
    return refuse(exportForms == 0 ? kFormsCombined
                                   : "-format, --json, --m3u, -csv, --plist and -m3udir cannot be combined");
  }
  if (line.given(SafeCells) && !line.given(Csv)) return refuse("--safecells goes with -csv");
  // --changes says what it writes among its own checks.
  const bool tracksOnly = command != Command::List && command != Command::Changes;
  if (tracksOnly && line.given(M3uDir)) return refuse("-m3udir lists tracks only");
  if (tracksOnly && line.given(Plist)) return refuse("--plist lists tracks only");
  // A library file keeps what the player stored.
  if (line.given(Plist) && line.given(Live)) return refuse("--live does not apply to --plist");
  if (command == Command::Stats && line.given(Csv)) return refuse(kStatisticsForms);
  if (const auto* error = exports.csv ? std::get_if<std::string>(&*exports.csv) : nullptr) {
    std::fprintf(stderr, "trelmix: -csv: %s\n", error->c_str());
    return false;
  }
  const std::string* pathTo = line.text(PathTo);
  if (pathTo != nullptr && !readsPaths) return refuse(kNoTrackPathRead);
  if (pathTo != nullptr && line.given(Plist) && !isUrlPath(*pathTo)) return refuse("--plist needs an absolute -pathto");
  return true;
}

// The form of a listing through standard output: null for the default lines.
std::unique_ptr<QXiTunesListingForm> listingForm(const CommandLine& line, std::optional<EntryTemplate> entryTemplate,
                                                 const ExportOptions& exports, StandardOutput& out) {
  if (entryTemplate) return std::make_unique<TemplateListing>(out, std::move(*entryTemplate), pathRewriteOf(line));
  if (line.given(Json)) return std::make_unique<JsonListing>(out);
  if (line.given(M3u)) return std::make_unique<M3uListing>(out, pathRewriteOf(line));
  if (line.given(Csv))
    return std::make_unique<CsvListing>(out, exports.csvKeys(), pathRewriteOf(line), line.given(SafeCells));
  return nullptr;
}

// What --stats, -by, --duplicates and --missing ask of a run.
struct Analyses {
  std::vector<KeyName> groupKeys;        // of -by
  std::vector<GroupSortKey> groupOrder;  // of -sort, for --stats -by
  bool duplicates = false;
  bool missing = false;
};

// The analyses, or nothing when the command line misuses them, which is then
// said: -by given without a value, the commands --stats is given with, the
// commands --duplicates and --missing are given with, -by where it does not
// apply, what --stats does not take, then the keys of -by, then the columns
// that -sort names for the groups of --stats, `groupSort`.
std::optional<Analyses> analysesOf(const CommandLine& line, Command command, QueryOptions& options,
                                   const std::optional<SortKeys>& groupSort) {
  auto refused = [](const char* message) -> std::optional<Analyses> {
    refuse(message);
    return std::nullopt;
  };
  if (line.reportedValueGivenAsFlag(command, CheckStage::AfterQuery)) return std::nullopt;
  // --changes refuses the other commands among its own checks.
  const bool changes = command == Command::Changes;
  if (command != Command::Stats && !changes && line.requested(Stats)) {
    return refused("--stats cannot be combined with --list or --playlists");
  }
  Analyses analyses;
  analyses.duplicates = line.given(Duplicates);
  analyses.missing = line.given(Missing);
  if (command != Command::List && !changes && analyses.duplicates) return refused("--duplicates lists tracks only");
  if (command != Command::List && !changes && analyses.missing) return refused("--missing lists tracks only");
  if (options.by && command != Command::Stats && !analyses.duplicates) {
    return refused("-by goes with --stats or --duplicates");
  }
  // -sort orders groups, where -by makes them.
  const bool grouped = options.by && std::holds_alternative<std::vector<KeyName>>(*options.by);
  if (command == Command::Stats && line.given(Sort) && !grouped) return refused("-sort does not apply to --stats");
  if (command == Command::Stats && (line.given(Format) || line.given(M3u))) {
    return refused(kStatisticsForms);
  }
  if (options.by) {
    if (const auto* error = std::get_if<std::string>(&*options.by)) {
      std::fprintf(stderr, "trelmix: -by: %s\n", error->c_str());
      return std::nullopt;
    }
    analyses.groupKeys = std::move(std::get<std::vector<KeyName>>(*options.by));
  }
  if (groupSort) {
    auto columns = groupSortKeys(*groupSort, analyses.groupKeys);
    if (const auto* error = std::get_if<std::string>(&columns)) {
      std::fprintf(stderr, "trelmix: -sort: %s\n", error->c_str());
      return std::nullopt;
    }
    analyses.groupOrder = std::move(std::get<std::vector<GroupSortKey>>(columns));
  }
  return analyses;
}

// Says why the library could not be read, after what standard output still
// holds, and gives the run's status.
int finishRun(StandardOutput& out, const std::optional<QXiTunesLoadFailure>& failure) {
  // Flushed first, so the header comes before the diagnostic where both
  // streams share one file.
  bool written = out.finish();
  if (failure) {
    if (failure->reason.empty()) {  // memory ran out before the failure could be named
      std::fprintf(stderr, "trelmix: %s\n", std::strerror(failure->systemError));
    } else {
      std::fprintf(stderr, "trelmix: %s: %s\n", failure->file.c_str(), failure->reason.c_str());
    }
    // The file is missing from its default place on a first run: iTunes
    // writes it only when asked to.
    if (failure->systemError == ENOENT && failure->userFile) std::fputs(kMissingLibraryHint, stderr);
    return failure->misuse ? kStatusMisuse : kStatusFailure;
  }
  return written ? 0 : kStatusFailure;
}

// --stats: the totals of the listed tracks, or of each group of -by in the
// order of `groupOrder`, of which -limit keeps the first.
int runStatistics(const QXiTunesListingParameters& params, const std::vector<GroupSortKey>& groupOrder,
                  std::optional<std::uint64_t> groupLimit, bool json, StandardOutput& out) {
  auto analyse = [&](const plist::Document& document, QueriedEntries& entries, const std::vector<std::size_t>& places) {
    if (params.groupKeys.empty()) {
      TrackStatistics statistics(document, entries, places);
      json ? writeStatisticsJson(out, statistics) : writeStatisticsLines(out, statistics);
      return;
    }
    GroupStatistics groups(params.groupKeys, places, document, entries,
                           json ? GroupCells::Form::Json : GroupCells::Form::Text, groupLimit, groupOrder);
    json ? writeGroupJsonLines(out, groups) : writeGroupTable(out, groups);
  };
  std::optional<QXiTunesLoadFailure> failure = QXiTunesLibrary::analyseTracksWithParameters(
      params, analyse, [&out](std::string_view warning) { out.warn(warning); },
      [&out](std::string_view unused) { out.note(unused); });
  return finishRun(out, failure);
}

// A listing through the sink its options pick.
int runListing(const CommandLine& line, Command command, QXiTunesListingParameters& params,
               std::optional<EntryTemplate> entryTemplate, const ExportOptions& exports, StandardOutput& out) {
  if (const std::string* folder = line.text(M3uDir)) {
    PlaylistFilesListing files(out, *folder, pathRewriteOf(line));
    std::optional<QXiTunesLoadFailure> failure = QXiTunesLibrary::listWithParameters(params, files);
    int status = finishRun(out, failure);
    return status == 0 && !files.wroteEveryFile() ? kStatusFailure : status;
  }
  if (line.given(Plist)) {
    LibraryPlistListing library(out, pathRewriteOf(line));
    return finishRun(out, QXiTunesLibrary::listWithParameters(params, library));
  }
  const bool list = command == Command::List;
  std::unique_ptr<QXiTunesListingForm> form = listingForm(line, std::move(entryTemplate), exports, out);
  // The other forms are read by programs, which a header would only disturb.
  if (form == nullptr) {
    out.append(list ? "Listing contents..." : "Listing playlists...");
    out.line();
    form = std::make_unique<DefaultLinesListing>(out);
  }
  if (!list) params.listed = QXiTunesListingParameters::Listed::Playlists;
  return finishRun(out, QXiTunesLibrary::listWithParameters(params, *form));
}

int runCommand(const CommandLine& line, Command command) {
  if (line.reportedValueGivenAsFlag(command, CheckStage::First)) return kStatusMisuse;
  StandardOutput out;
  QueryOptions queryOptions(line);
  ExportOptions exports(line);
  std::optional<EntryTemplate> entryTemplate;
  const bool readsPaths = readsTrackPaths(line, command, queryOptions, exports);
  if (!formChecked(line, command, exports, readsPaths, entryTemplate)) return kStatusMisuse;
  if (line.reportedValueGivenAsFlag(command, CheckStage::AfterForm)) return kStatusMisuse;
  // -limit counts the groups of --stats, the tracks that --duplicates and
  // --missing keep, and those of all three kinds of --changes.
  const bool limitsAfterQuery = command == Command::Stats || command == Command::Changes ||
                                (command == Command::List && (line.given(Duplicates) || line.given(Missing)));
  std::optional<ListingLimit> limit;
  // --changes counts the tracks of two files, whose totals no one list holds.
  const bool countOnly = command == Command::Stats || command == Command::Playlists || command == Command::Changes;
  // -sort orders the groups of --stats -by.
  std::optional<SortKeys> groupSort;
  std::optional<ListingQuery> query =
      queryOptions.take(line, countOnly, limitsAfterQuery ? &limit : nullptr,
                        command == Command::Stats && queryOptions.by ? &groupSort : nullptr);
  if (!query) return kStatusMisuse;
  std::optional<Analyses> analyses = analysesOf(line, command, queryOptions, groupSort);
  if (!analyses) return kStatusMisuse;
  if (exports.given) {
    if (line.reportedValueGivenAsFlag(command, CheckStage::Exports)) return kStatusMisuse;
    if (!exportsChecked(line, command, exports, readsPaths)) return kStatusMisuse;
  }
  std::optional<std::vector<KeyName>> changeKeys;
  if (!changesChecked(line, command, changeKeys)) return kStatusMisuse;
  QXiTunesListingParameters params = listingParameters(line, command);
  params.query = std::move(*query);
  params.now = static_cast<double>(std::time(nullptr)) - kUnixSecondsAt2001;
  if (const std::string* text = line.text(Now)) {
    DateSpelling spelling;
    std::optional<DateInterval> moment = dateIntervalOf(*text, spelling);
    if (*text == "export") {
      params.nowFromExport = true;
    } else if (!moment) {
      std::fprintf(stderr, "trelmix: -now: not a date: %s\n", text->c_str());
      return kStatusMisuse;
    } else {
      params.now = moment->start;
    }
  }
  params.groupKeys = analyses->groupKeys;
  if (const std::string* id = line.text(PlaylistId)) params.playlistId.emplace(*id);
  const std::optional<std::uint64_t> count = limit ? std::optional<std::uint64_t>(limit->amount) : std::nullopt;
  if (command == Command::Changes) {
    params.query.readChangeKeys();
    return finishRun(out, listChanges(line, params, std::move(changeKeys), count, exports.csvKeys(), out));
  }
  if (command == Command::Stats) return runStatistics(params, analyses->groupOrder, count, line.given(Json), out);
  if (analyses->duplicates || analyses->missing) {
    params.narrowing.missing = analyses->missing;
    params.narrowing.duplicates = analyses->duplicates;
    params.narrowing.duplicateKeys = analyses->groupKeys.empty() ? defaultDuplicateKeys() : analyses->groupKeys;
    params.narrowing.limit = limit;
  }
  return runListing(line, command, params, std::move(entryTemplate), exports, out);
}

// --info: what the library file says of itself, as lines or JSON.
int runInfo(const CommandLine& line) {
  if (line.reportedValueGivenAsFlag(Command::Info, CheckStage::First)) return kStatusMisuse;
  QXiTunesListingParameters params;
  if (const std::string* library = line.text(Library)) params.library = *library;
  const std::string file = LibrarySource::of(params.library).name;
  StandardOutput out;
  const bool json = line.given(Json);
  std::optional<QXiTunesLoadFailure> failure =
      QXiTunesLibrary::inspectWithParameters(params, [&](const plist::ReadResult& read) {
        const LibrarySummary summary = summarizeLibrary(read);
        json ? writeLibrarySummaryJson(out, summary, file) : writeLibrarySummaryLines(out, summary, file);
      });
  return finishRun(out, failure);
}

// The command that runs: the one asked for, when exactly one is and
// --version is not given.
std::optional<Command> commandToRun(const CommandLine& line) {
  std::optional<Command> command;
  for (Command each : {Command::List, Command::Playlists, Command::Stats, Command::Info, Command::Changes}) {
    if (!line.requested(optionOf(each))) continue;
    if (command) return std::nullopt;
    command = each;
  }
  return line.given(Version) ? std::nullopt : command;
}

bool commandRequested(const CommandLine& line) {
  const auto table = optionTable();
  return std::any_of(table.begin(), table.end(), [&line](const OptionSpec& option) {
    return option.kind == OptionKind::Command && line.requested(option.option);
  });
}

}  // namespace

int runFrontEnd(const std::optional<OptionDictionary>& options, int argc, char** argv) {
  static const OptionDictionary kNoOptions;
  const CommandLine line(options ? *options : kNoOptions);
  if (!options || line.given(Help)) {
    printUsage(argc > 0 && argv[0] != nullptr ? argv[0] : "trelmix");
    return 0;
  }
  if (line.given(H)) {
    StandardOutput out;
    writeOptionList(out);
    return out.finish() ? 0 : kStatusFailure;
  }
  // What the words leave unused comes first, before any refusal.
  const std::vector<std::string> unused = unusedWordLines(commandLineWords(argc, argv), commandToRun(line));
  for (const std::string& message : unused) std::fprintf(stderr, "%s\n", message.c_str());
  if (unused.empty() && !line.given(Version) && !commandRequested(line)) {
    std::fprintf(stderr, "%s\n", nothingToDoLine().c_str());
  }
  if (line.given(Version)) {
    StandardOutput out;
    out.append("trelmix " TRELMIX_VERSION);
    out.line();
    return out.finish() ? 0 : kStatusFailure;
  }
  const bool list = line.requested(List);
  const bool playlists = line.requested(Playlists);
  if (line.requested(Info)) {
    if (list || playlists || line.requested(Stats) || line.requested(Changes)) {
      std::fputs("trelmix: --info cannot be combined with another command\n", stderr);
      return kStatusMisuse;
    }
    return runInfo(line);
  }
  if (list && playlists) {
    std::fputs("trelmix: --list and --playlists cannot be combined\n", stderr);
    return kStatusMisuse;
  }
  if (line.requested(Changes)) return runCommand(line, Command::Changes);
  if (list) return runCommand(line, Command::List);
  if (playlists) return runCommand(line, Command::Playlists);
  if (line.requested(Stats)) return runCommand(line, Command::Stats);
  return 0;
}
