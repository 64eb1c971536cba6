// The library: the loading of a library file into track records (and, for a
// whole load, playlist records), and the queries that select tracks or
// playlists and hand each to a listing form. A query resolves where its file
// comes from once, builds a library of its own and drops it when it returns;
// memory running out is caught at the public operations alone.
#include "QXiTunesLibrary.h"

#include <fnmatch.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/playlist_resolution.h"
#include "platform/ordered_batches.h"
#include "platform/parallel_slices.h"
#include "platform/reading_threads.h"
#include "plist/plist_reader.h"

namespace {

constexpr const char* kLibraryFileInHome = "/Music/iTunes/iTunes Music Library.xml";

// Below this many tracks a slice's thread costs more than it saves.
constexpr std::size_t kTracksPerSlice = 8192;

// $HOME, or the user's entry in the password database when HOME is unset or
// empty; without a trailing separator.
std::optional<std::string> homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir == '\0') return std::nullopt;
    home = entry->pw_dir;
  }
  std::string path(home);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// Runs an operation on the library file of the source that `resolve` gives:
// memory running out in it is that file's failure, like any other. The one
// place where it is caught for the library's public operations.
template <typename Resolve, typename Operation>
auto failingForMemory(Resolve resolve, Operation operation) -> decltype(operation(resolve())) {
  std::optional<LibrarySource> source;
  try {
    source = resolve();
    return operation(*source);
  } catch (const std::bad_alloc&) {
    try {
      if (!source) source = resolve();
      return source->failure(std::strerror(ENOMEM), ENOMEM);
    } catch (const std::bad_alloc&) {
      // Memory is still short: a failure that names no file and holds no
      // text needs none.
      return QXiTunesLoadFailure{{}, {}, ENOMEM};
    }
  }
}

// A query of the library file that the parameters' `library` names.
template <typename Query>
auto querying(const QXiTunesListingParameters& params, Query query) {
  return failingForMemory([&params] { return LibrarySource::of(params.library); }, query);
}

const char* cString(QXiTunesTrack::Text text) { return text ? text->data() : ""; }

// A track without a genre or an album is matched as the empty text.
bool passes(const QXiTunesTrack& track, const QXiTunesListingParameters& params) {
  return QXiTunesLibrary::stringMatchesPattern(cString(track.trackName()), params.name.c_str()) &&
         QXiTunesLibrary::stringMatchesPattern(cString(track.trackGenre()), params.genre.c_str()) &&
         QXiTunesLibrary::stringMatchesPattern(cString(track.trackArtist()), params.artist.c_str()) &&
         QXiTunesLibrary::stringMatchesPattern(cString(track.trackAlbum()), params.album.c_str()) &&
         (params.tid == -1 || track.trackID() == params.tid) &&
         (params.purchased == -1 || track.trackPurchased() == (params.purchased == 1));
}

// Whether `pattern` matches the path of playlist `index`. Each character,
// class or escape of a pattern matches one byte, so a pattern without '*'
// matches no path longer than itself, and '*' followed by such a pattern
// matches a path when it matches its last bytes: only that end of the path is
// built, since a deep chain of folders makes whole paths long.
bool pathMatches(PlaylistPaths& paths, std::size_t index, const std::string& pattern) {
  const std::size_t star = pattern.find('*');
  if (star == std::string::npos) {
    PlaylistPaths::PathEnd end = paths.pathEnd(index, pattern.size());
    return !end.longer && QXiTunesLibrary::stringMatchesPattern(end.text.c_str(), pattern.c_str());
  }
  const bool leadingStarOnly = star == 0 && pattern.find('*', 1) == std::string::npos;
  const std::string path = leadingStarOnly ? paths.pathEnd(index, pattern.size() - 1).text : paths.pathOf(index);
  return QXiTunesLibrary::stringMatchesPattern(path.c_str(), pattern.c_str());
}

// Whether `pattern` matches playlist `index`: its name, or its path when the
// pattern holds a slash. Entries that are no dictionary are no playlists here.
bool playlistMatches(PlaylistPaths& paths, std::size_t index, const std::string& pattern) {
  const plist::Value entry = paths.entries().objectAtIndex(index);
  if (!entry.is(plist::Kind::Dictionary)) return false;
  if (pattern.find('/') != std::string::npos) return pathMatches(paths, index, pattern);
  return QXiTunesLibrary::stringMatchesPattern(std::string(playlistName(entry)).c_str(), pattern.c_str());
}

// Whether playlist `index` is chosen by the playlist pattern ("*" without
// one) and by the playlist ID, when there is one.
bool playlistChosen(PlaylistPaths& paths, std::size_t index, const QXiTunesListingParameters& params) {
  static const std::string kEvery = "*";
  if (!playlistMatches(paths, index, params.playlist ? *params.playlist : kEvery)) return false;
  return !params.playlistId || params.playlistId->matches(paths.entries().objectAtIndex(index));
}

bool isTrue(plist::Value entry, std::string_view key) {
  plist::Value value = entry.objectForKey(key);
  return value.is(plist::Kind::Boolean) && value.boolValue();
}

// The record of element `index` of the playlist entries, made when it is
// visited and kept only by those who keep it.
std::shared_ptr<QXiTunesPlaylist> playlistAt(const plist::SharedValue& entries, std::size_t index) {
  return QXiTunesPlaylist::initWithDictionary({entries.document, entries.value.objectAtIndex(index)});
}

QXiTunesTrack::Entries entriesOf(const QXiTunesListingParameters& params) {
  return params.allTracks ? QXiTunesTrack::Entries::Every : QXiTunesTrack::Entries::Listable;
}

// One warning for each key of the query, then of -by, then of the form,
// that no dictionary of the document has.
void warnOfQuery(const QXiTunesListingParameters& params, const plist::Document& document,
                 const QXiTunesLibrary::WarningVisitor& warn, const std::vector<KeyName>& formKeys = {}) {
  std::vector<std::string> keys = params.query.keysNotIn(document);
  auto check = [&](const KeyName& key) {
    if (!EntryKey(key, document).isInDocument() && std::find(keys.begin(), keys.end(), key.text) == keys.end()) {
      keys.push_back(key.text);
    }
  };
  for (const KeyName& key : params.groupKeys) check(key);
  for (const KeyName& key : formKeys) check(key);
  for (const std::string& key : keys) warn("no entry has the key " + key);
}

// The tracks of a listing as its query reads them: a track's path is its
// Location decoded and rewritten, as %{path} shows it.
class TrackEntries final : public QueriedEntries {
 public:
  TrackEntries(const QXiTunesLibrary::TrackArray& tracks, PathRewrite rewrite)
      : tracks_(tracks), rewrite_(std::move(rewrite)) {}
  plist::Value dictionary(std::size_t place) override { return tracks_[place]->loadedDictionary(); }
  std::optional<std::string_view> path(std::size_t place) override {
    QXiTunesTrack::Text location = tracks_[place]->trackPathURL();
    if (!location) return std::nullopt;
    path_ = locationPath(*location);
    rewrite_.apply(path_);
    return path_;
  }

 private:
  const QXiTunesLibrary::TrackArray& tracks_;
  PathRewrite rewrite_;  // a copy: the form's own counts the paths it lists
  std::string path_;
};

// The places of a listing's tracks that the query and the narrowing of
// --duplicates and --missing keep, in their order, and what the narrowing
// says after the listing.
struct Selection {
  bool everyTrack = true;
  std::vector<std::size_t> places;
  std::optional<std::string> hint;
};

Selection select(const QXiTunesLibrary::TrackArray& tracks, const QXiTunesListingParameters& params,
                 const plist::Document& document, QXiTunesListingForm& form) {
  Selection selection;
  selection.everyTrack = params.query.isEmpty() && params.narrowing.isEmpty();
  if (!selection.everyTrack) {
    TrackEntries entries(tracks, params.pathRewrite);
    selection.places = params.query.placesOf(tracks.size(), document, entries, params.now);
    selection.hint = params.narrowing.apply(selection.places, document, entries,
                                            [&form](std::string_view word) { form.note(word); });
  }
  return selection;
}

// Hands the selected tracks to `form`; false once a write failed. A long
// listing whose lines of a track depend on that track alone is written in
// batches on several threads.
bool writeSelected(const QXiTunesLibrary::TrackArray& tracks, const Selection& selection, QXiTunesListingForm& form) {
  const std::size_t count = selection.everyTrack ? tracks.size() : selection.places.size();
  auto track = [&](std::size_t i) -> const QXiTunesTrack& {
    return *tracks[selection.everyTrack ? i : selection.places[i]];
  };
  if (const unsigned threads = listingThreads(count); threads != 0 && form.linesApart()) {
    forEachBatchInOrder<std::string>(
        count, threads, kListingBytesPerBatch,
        [&](std::size_t first, std::size_t last, std::string& lines) {
          lines.clear();
          plist::StringSink sink(lines);
          std::unique_ptr<QXiTunesTrackLines> writer = form.linesApart();
          for (std::size_t i = first; i < last; ++i) writer->write(sink, track(i));
          sink.drain();
          return lines.size();
        },
        [&](const std::string& lines) {
          form.place(lines);
          return form.goesOn();
        });
  } else {
    // A playlist's tracks lie anywhere in the document: their values are
    // fetched eight tracks ahead (-m3udir over 50 playlists of 2,000 tracks
    // on one core: 456 ms before, 366 after).
    for (std::size_t i = 0; i < count; ++i) {
      if (!form.goesOn()) return false;
      if (i + 8 < count) track(i + 8).prefetch();
      form.writeTrack(track(i));
    }
  }
  // After the listing, and before what the form says at its end.
  if (selection.hint && form.goesOn()) form.note(*selection.hint);
  return form.goesOn();
}

// Appends the tracks of `playlist` that pass `params`, in its order.
void appendPlaylistTracks(const QXiTunesPlaylist& playlist, const QXiTunesListingParameters& params,
                          const TrackIndex& tracks, QXiTunesLibrary::TrackArray& out) {
  // A playlist's tracks lie anywhere in the document, each record a cache
  // miss: fetching it eight tracks ahead overlaps the misses (a tenth of
  // -playlist '*' over 100,000 sampled items, about 4% of -m3udir).
  std::vector<const std::shared_ptr<QXiTunesTrack>*> found;
  for (std::int32_t id : playlist.itemTrackIDs()) {
    if (const std::shared_ptr<QXiTunesTrack>* track = tracks.find(id)) found.push_back(track);
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i + 8 < found.size()) __builtin_prefetch(found[i + 8]->get());
    if (passes(*found[i]->get(), params)) out.push_back(*found[i]);
  }
}

// The matching playlists of a listing, by their index in the playlist entries.
class PlaylistEntries final : public QueriedEntries {
 public:
  PlaylistEntries(PlaylistPaths& paths, const std::vector<std::size_t>& indices) : paths_(paths), indices_(indices) {}
  plist::Value dictionary(std::size_t place) override { return paths_.entries().objectAtIndex(indices_[place]); }
  std::optional<std::string_view> path(std::size_t place) override {
    path_ = paths_.pathOf(indices_[place]);
    return path_;
  }

 private:
  PlaylistPaths& paths_;
  const std::vector<std::size_t>& indices_;
  std::string path_;
};

}  // namespace

LibrarySource LibrarySource::of(const std::optional<std::string>& library) {
  if (library && *library == "-") return {From::StandardInput, "standard input", {}};
  if (library) return file(*library);
  std::optional<std::string> home = homeDirectory();
  if (!home) {
    const char* state = std::getenv("HOME") == nullptr ? "unset" : "empty";
    return {From::NoHomeDirectory, "home directory",
            std::string("HOME is ") + state + " and the password database has no entry for the user"};
  }
  return {From::UserFile, *home + kLibraryFileInHome, {}};
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::loadEverythingFromFile(const std::string& filePath) {
  // The path stands as given: "-" here is a file of that name.
  return failingForMemory([&filePath] { return LibrarySource::file(filePath); },
                          [&](const LibrarySource& source) {
                            return buildRecords(plist::readFile(filePath.c_str()), source, Records::All,
                                                QXiTunesTrack::Entries::Listable);
                          });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::buildRecords(const plist::ReadResult& read,
                                                                 const LibrarySource& source, Records records,
                                                                 QXiTunesTrack::Entries entries) {
  if (!read) return source.failure(read.describe(), read.systemError);
  const plist::Value root = read.document->root();
  if (!root.is(plist::Kind::Dictionary)) return source.failure("top level is not a dictionary");

  // "Tracks" of another kind than a dictionary and "Playlists" of another kind
  // than an array count as absent.
  auto tracks = std::make_shared<TrackArray>();
  const plist::Value trackEntries = root.objectForKey("Tracks");
  if (trackEntries.is(plist::Kind::Dictionary)) {
    // The records live in one block, with the document their texts are in,
    // that each of them shares: an allocation per record would cost about as
    // much as reading it. A large library's are made in slices at once, on
    // the threads its document was read with; each slice reserved whole
    // never moves.
    struct TrackBlock {
      std::shared_ptr<const plist::Document> document;
      std::vector<std::vector<QXiTunesTrack>> slices;
    };
    auto block = std::make_shared<TrackBlock>();
    block->document = read.document;
    const std::size_t count = trackEntries.count();
    const unsigned slices =
        static_cast<unsigned>(std::clamp<std::size_t>(count / kTracksPerSlice, 1, plist::readingThreads()));
    block->slices.resize(slices);
    const QXiTunesTrack::EntryKeys keys(*read.document);
    forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
      std::vector<QXiTunesTrack>& records = block->slices[slice];
      records.reserve(last - first);
      auto entry = trackEntries.begin();
      for (std::size_t i = 0; i < first; ++i) ++entry;
      for (std::size_t i = first; i < last; ++i, ++entry) {
        if (auto record = QXiTunesTrack::recordOf((*entry).value, keys, entries)) records.push_back(std::move(*record));
      }
    });
    tracks->reserve(count);
    for (std::vector<QXiTunesTrack>& records : block->slices) {
      for (QXiTunesTrack& record : records) tracks->push_back(std::shared_ptr<QXiTunesTrack>(block, &record));
    }
  }

  auto playlists = std::make_shared<PlaylistArray>();
  const plist::Value playlistEntries = root.objectForKey("Playlists");
  if (playlistEntries.is(plist::Kind::Array) && records == Records::All) {
    // One block, as for the tracks, and the array is the block's own: a
    // document can hold a playlist in every few bytes, and a record each on
    // the heap would take many times the file. Both vectors are
    // reserved whole, so neither moves.
    struct PlaylistBlock {
      std::shared_ptr<const plist::Document> document;
      std::vector<std::int32_t> itemIDs;
      PlaylistArray records;
    };
    auto block = std::make_shared<PlaylistBlock>();
    block->document = read.document;
    std::size_t items = 0;
    for (const auto& element : playlistEntries) items += QXiTunesPlaylist::itemCapacityOf(element.value);
    block->itemIDs.reserve(items);
    block->records.reserve(playlistEntries.count());
    const std::uint32_t trackIDKey = read.document->findKey("Track ID");
    for (const auto& element : playlistEntries) {
      block->records.push_back(QXiTunesPlaylist::recordOf(element.value, trackIDKey, block->itemIDs));
    }
    playlists = std::shared_ptr<PlaylistArray>(block, &block->records);
  }
  // Both or neither: a load that fails leaves the library as it was.
  tracks_ = std::move(tracks);
  playlists_ = std::move(playlists);
  playlistEntries_ = {read.document, playlistEntries.is(plist::Kind::Array) ? playlistEntries : plist::Value()};
  return std::nullopt;
}

bool QXiTunesLibrary::stringMatchesPattern(const char* str, const char* pattern) {
  // Without FNM_PERIOD or FNM_PATHNAME, "*" matches every string: the default
  // pattern needs no call.
  if (pattern[0] == '*' && pattern[1] == '\0') return true;
  return ::fnmatch(pattern, str, FNM_CASEFOLD) == 0;
}

std::variant<QXiTunesLibrary::TrackArray, QXiTunesLoadFailure> QXiTunesLibrary::resultsWithParameters(
    const QXiTunesListingParameters& params, std::shared_ptr<QXiTunesPlaylist>* firstPlaylist) {
  return querying(params, [&](const LibrarySource& source) { return matchingTracks(params, source, firstPlaylist); });
}

std::variant<QXiTunesLibrary::TrackArray, QXiTunesLoadFailure> QXiTunesLibrary::matchingTracks(
    const QXiTunesListingParameters& params, const LibrarySource& source,
    std::shared_ptr<QXiTunesPlaylist>* firstPlaylist, std::shared_ptr<const plist::Document>* document) {
  QXiTunesLibrary lib;
  if (auto failure = lib.loadFrom(source, entriesOf(params))) return std::move(*failure);
  if (document != nullptr) *document = lib.playlistEntries_.document;
  if (params.playlist || params.playlistId) {
    TrackArray results;
    PlaylistPaths paths(lib.playlistEntries_.value);
    std::optional<TrackIndex> index;
    for (std::size_t i = 0; i < lib.playlistEntries_.value.count(); ++i) {
      if (!playlistChosen(paths, i, params)) continue;
      auto playlist = playlistAt(lib.playlistEntries_, i);
      if (firstPlaylist != nullptr && !*firstPlaylist) *firstPlaylist = playlist;
      if (!index) index.emplace(*lib.tracks());
      appendPlaylistTracks(*playlist, params, *index, results);
    }
    return results;
  }
  // The library ends here: its array of records becomes the results, which
  // spares two atomic counts per track and a second array.
  TrackArray results = std::move(*lib.tracks());
  std::erase_if(results, [&params](const auto& track) { return !passes(*track, params); });
  return results;
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listContentsWithParameters(
    const QXiTunesListingParameters& params) {
  StandardOutput out;
  QXiTunesListingForm lines(out);
  std::optional<QXiTunesLoadFailure> failure = listContentsWithParameters(params, lines);
  out.drain();
  return failure;
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listContentsWithParameters(const QXiTunesListingParameters& params,
                                                                               QXiTunesListingForm& form) {
  return querying(params, [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
    std::shared_ptr<QXiTunesPlaylist> firstPlaylist;
    std::shared_ptr<const plist::Document> document;
    auto results = matchingTracks(params, source, &firstPlaylist, &document);
    if (auto* failure = std::get_if<QXiTunesLoadFailure>(&results)) return std::move(*failure);
    const TrackArray& tracks = std::get<TrackArray>(results);
    form.readDocument(*document);
    warnOfQuery(
        params, *document, [&form](std::string_view warning) { form.warn(warning); }, form.keysRead());
    Selection selection = select(tracks, params, *document, form);
    form.writeStart(firstPlaylist.get());
    if (!writeSelected(tracks, selection, form)) return std::nullopt;
    if (form.goesOn()) form.writeEnd();
    return std::nullopt;
  });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::analyseTracksWithParameters(const QXiTunesListingParameters& params,
                                                                                const TrackAnalysis& analyse,
                                                                                const WarningVisitor& warn) {
  return querying(params, [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
    std::shared_ptr<const plist::Document> document;
    auto results = matchingTracks(params, source, nullptr, &document);
    if (auto* failure = std::get_if<QXiTunesLoadFailure>(&results)) return std::move(*failure);
    const TrackArray& tracks = std::get<TrackArray>(results);
    if (warn) warnOfQuery(params, *document, warn);
    TrackEntries entries(tracks, params.pathRewrite);
    analyse(*document, entries, params.query.placesOf(tracks.size(), *document, entries, params.now));
    return std::nullopt;
  });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::playlistsWithParameters(const QXiTunesListingParameters& params,
                                                                            const PlaylistVisitor& each,
                                                                            const WarningVisitor& warn) {
  return querying(params,
                  [&](const LibrarySource& source) { return visitMatchingPlaylists(params, source, each, warn); });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::visitMatchingPlaylists(const QXiTunesListingParameters& params,
                                                                           const LibrarySource& source,
                                                                           const PlaylistVisitor& each,
                                                                           const WarningVisitor& warn,
                                                                           QXiTunesListingForm* form) {
  QXiTunesLibrary lib;
  if (auto failure = lib.loadFrom(source, entriesOf(params))) return failure;
  const plist::Document& document = *lib.playlistEntries_.document;
  if (form != nullptr) form->readDocument(document);
  if (warn) warnOfQuery(params, document, warn, form != nullptr ? form->keysRead() : std::vector<KeyName>());
  PlaylistPaths paths(lib.playlistEntries_.value);
  std::optional<TrackIndex> index;
  std::size_t i = 0;
  QXiTunesPlaylistSummary summary;
  summary.path = [&paths, &i] { return paths.pathOf(i); };
  // Whether the visit goes on after playlist `i`, which matched.
  auto visit = [&] {
    summary.playlist = playlistAt(lib.playlistEntries_, i);
    summary.trackCount = 0;
    if (!summary.playlist->itemTrackIDs().empty() && !index) index.emplace(*lib.tracks());
    for (std::int32_t id : summary.playlist->itemTrackIDs()) summary.trackCount += index->find(id) != nullptr;
    return each(summary);
  };
  if (params.query.isEmpty()) {
    for (; i < lib.playlistEntries_.value.count(); ++i) {
      if (playlistChosen(paths, i, params) && !visit()) break;
    }
    return std::nullopt;
  }
  // A query orders and counts the matching playlists before the first is visited.
  std::vector<std::size_t> matching;
  for (std::size_t at = 0; at < lib.playlistEntries_.value.count(); ++at) {
    if (playlistChosen(paths, at, params)) matching.push_back(at);
  }
  PlaylistEntries entries(paths, matching);
  for (std::size_t place : params.query.placesOf(matching.size(), document, entries, params.now)) {
    i = matching[place];
    if (!visit()) break;
  }
  return std::nullopt;
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listPlaylistsWithParameters(
    const QXiTunesListingParameters& params) {
  StandardOutput out;
  QXiTunesListingForm lines(out);
  std::optional<QXiTunesLoadFailure> failure = listPlaylistsWithParameters(params, lines);
  out.drain();
  return failure;
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listPlaylistsWithParameters(const QXiTunesListingParameters& params,
                                                                                QXiTunesListingForm& form) {
  return querying(params, [&](const LibrarySource& source) {
    auto failure = visitMatchingPlaylists(
        params, source,
        [&form](const QXiTunesPlaylistSummary& summary) {
          form.writePlaylist(summary);
          return form.goesOn();
        },
        [&form](std::string_view warning) { form.warn(warning); }, &form);
    if (!failure && form.goesOn()) form.writeEnd();
    return failure;
  });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listPlaylistFilesWithParameters(
    const QXiTunesListingParameters& params, PlaylistFilesListing& form) {
  return querying(params, [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
    QXiTunesLibrary lib;
    if (auto failure = lib.loadFrom(source, entriesOf(params))) return failure;
    const plist::Document& document = *lib.playlistEntries_.document;
    form.readDocument(document);
    warnOfQuery(params, document, [&form](std::string_view warning) { form.warn(warning); });
    PlaylistPaths paths(lib.playlistEntries_.value);
    const bool selecting = params.playlist || params.playlistId;
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < lib.playlistEntries_.value.count(); ++i) {
      const plist::Value entry = lib.playlistEntries_.value.objectAtIndex(i);
      if (!entry.is(plist::Kind::Dictionary) || isTrue(entry, "Folder")) continue;
      bool ownOfThePlayer = isTrue(entry, "Master") || !entry.objectForKey("Distinguished Kind").isNothing();
      if (selecting ? playlistChosen(paths, i, params) : !ownOfThePlayer) chosen.push_back(i);
    }
    // The names of a playlist's path, its folders' outermost first.
    std::vector<std::string_view> names;
    auto namesOf = [&](std::size_t index) -> const std::vector<std::string_view>& {
      const std::vector<std::uint32_t>& chain = paths.chainOf(index);
      names.clear();
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        names.push_back(playlistName(lib.playlistEntries_.value.objectAtIndex(*it)));
      }
      return names;
    };
    for (std::size_t index : chosen) form.reserveFolders(namesOf(index));
    if (!form.makeFolder()) return std::nullopt;
    TrackIndex index(*lib.tracks());
    for (std::size_t at : chosen) {
      auto playlist = playlistAt(lib.playlistEntries_, at);
      TrackArray tracks;
      appendPlaylistTracks(*playlist, params, index, tracks);
      if (!form.beginPlaylist(*playlist, namesOf(at))) return std::nullopt;
      Selection selection = select(tracks, params, document, form);
      if (!writeSelected(tracks, selection, form) || !form.endPlaylist()) return std::nullopt;
    }
    form.writeEnd();
    return std::nullopt;
  });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listLibraryFileWithParameters(
    const QXiTunesListingParameters& params, LibraryPlistListing& form) {
  return querying(params, [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
    std::shared_ptr<const plist::Document> document;
    auto results = matchingTracks(params, source, nullptr, &document);
    if (auto* failure = std::get_if<QXiTunesLoadFailure>(&results)) return std::move(*failure);
    form.readDocument(*document);
    warnOfQuery(params, *document, [&form](std::string_view warning) { form.warn(warning); });
    const TrackArray& tracks = std::get<TrackArray>(results);
    if (!writeSelected(tracks, select(tracks, params, *document, form), form)) return std::nullopt;
    // The playlists chosen, and the folders they sit in.
    PlaylistPaths paths(document->root().objectForKey("Playlists"));
    std::vector<bool> written(paths.entries().count());
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] || !playlistChosen(paths, i, params)) continue;
      for (std::uint32_t at : paths.chainOf(i)) written[at] = true;
    }
    form.writeLibrary(written);
    return std::nullopt;
  });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::loadFrom(const LibrarySource& source,
                                                             QXiTunesTrack::Entries entries) {
  constexpr Records records = Records::TracksOnly;
  switch (source.from) {
    case LibrarySource::From::NoHomeDirectory:
      return source.failure(source.whyNoHome);
    case LibrarySource::From::StandardInput:
      return buildRecords(plist::readDescriptor(STDIN_FILENO), source, records, entries);
    case LibrarySource::From::UserFile:
    case LibrarySource::From::NamedFile:
      break;
  }
  return buildRecords(plist::readFile(source.name.c_str()), source, records, entries);
}
