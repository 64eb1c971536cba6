// The library: the loading of a library file into track records (and, for a
// whole load, playlist records), and the operations that answer a query. A
// query resolves where its file comes from once, builds a library of its own
// and drops it when it returns; memory running out is caught at the public
// operations alone. What a listing selects and how it is written through a
// sink is library/'s.
#include "QXiTunesLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/listings.h"
#include "library/playlist_choice.h"
#include "library/track_selection.h"
#include "library/unused_choices.h"
#include "platform/parallel_slices.h"
#include "platform/reading_threads.h"
#include "plist/plist_reader.h"
#include "plist/track_id.h"
#include "query/shell_pattern.h"

namespace {

// Below this many tracks a slice's thread costs more than it saves.
constexpr std::size_t kTracksPerSlice = 8192;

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

// A query of the library file that the parameters' `library` names. The
// playlists' members it finds are its own: they go when it ends.
template <typename Query>
auto querying(const QXiTunesListingParameters& params, Query query) {
  struct MembersOfTheQuery {
    const QXiTunesListingParameters& params;
    ~MembersOfTheQuery() { params.members.reset(); }
  } members{params};
  return failingForMemory([&params] { return LibrarySource::of(params.library); }, query);
}

// Runs `run` with the parameters as the loaded `document` settles them
// (-now export), copied only then; or gives why they do not fit the file.
template <typename Run>
std::optional<QXiTunesLoadFailure> settled(const QXiTunesListingParameters& params, const plist::Document& document,
                                           Run run) {
  if (!params.nowFromExport) {
    run(params);
    return std::nullopt;
  }
  QXiTunesListingParameters copy = params;
  if (auto failure = settleNow(copy, document)) return failure;
  run(copy);
  return std::nullopt;
}

QXiTunesTrack::Accepted acceptedOf(const QXiTunesListingParameters& params) {
  return params.allTracks ? QXiTunesTrack::Accepted::Every : QXiTunesTrack::Accepted::Listable;
}

}  // namespace

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::loadEverythingFromFile(const std::string& filePath) {
  // The path stands as given: "-" here is a file of that name.
  return failingForMemory([&filePath] { return LibrarySource::file(filePath); },
                          [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
                            auto read = readFrom(source);
                            if (auto* failure = std::get_if<QXiTunesLoadFailure>(&read)) return std::move(*failure);
                            return buildRecords(std::get<plist::ReadResult>(read), Records::All,
                                                QXiTunesTrack::Accepted::Listable);
                          });
}

std::variant<plist::ReadResult, QXiTunesLoadFailure> QXiTunesLibrary::readFrom(const LibrarySource& source) {
  plist::ReadResult read;
  switch (source.from) {
    case LibrarySource::From::NoHomeDirectory:
      return source.failure(source.whyNoHome);
    case LibrarySource::From::StandardInput:
      read = plist::readDescriptor(STDIN_FILENO);
      break;
    case LibrarySource::From::UserFile:
    case LibrarySource::From::NamedFile:
      read = plist::readFile(source.name.c_str());
      break;
  }
  if (!read) return source.failure(read.describe(), read.systemError);
  if (!read.document->root().is(plist::Kind::Dictionary)) return source.failure("top level is not a dictionary");
  return read;
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::buildRecords(const plist::ReadResult& read, Records records,
                                                                 QXiTunesTrack::Accepted accepted) {
  const plist::Value root = read.document->root();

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
        if (auto record = QXiTunesTrack::recordOf((*entry).value, keys, accepted))
          records.push_back(std::move(*record));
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
    const std::uint32_t trackIDKey = plist::trackIdKey(*read.document);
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
  return matchesShellPattern(str, pattern);
}

std::variant<QXiTunesLibrary::TrackArray, QXiTunesLoadFailure> QXiTunesLibrary::resultsWithParameters(
    const QXiTunesListingParameters& params) {
  return querying(params, [&](const LibrarySource& source) { return matchingTracks(params, source, nullptr); });
}

std::variant<QXiTunesLibrary::TrackArray, QXiTunesLoadFailure> QXiTunesLibrary::matchingTracks(
    const QXiTunesListingParameters& params, const LibrarySource& source,
    std::shared_ptr<QXiTunesPlaylist>* firstPlaylist, std::shared_ptr<const plist::Document>* document,
    std::vector<std::size_t>* chosenPlaylists, const WarningVisitor& warn, std::size_t* records) {
  QXiTunesLibrary lib;
  if (auto failure = lib.loadFrom(source, acceptedOf(params))) return std::move(*failure);
  if (document != nullptr) *document = lib.playlistEntries_.document;
  if (records != nullptr) *records = lib.tracks()->size();
  startPlaylistMembers(
      params, lib.playlistEntries_, warn ? warn : [](std::string_view) {});
  if (params.playlist || params.playlistId) {
    TrackArray results;
    PlaylistPaths paths(lib.playlistEntries_.value);
    std::optional<TrackIndex> index;
    for (std::size_t i = 0; i < lib.playlistEntries_.value.count(); ++i) {
      if (!playlistChosen(paths, i, params)) continue;
      if (chosenPlaylists != nullptr) chosenPlaylists->push_back(i);
      auto playlist = playlistRecordAt(lib.playlistEntries_, i);
      if (firstPlaylist != nullptr && !*firstPlaylist) *firstPlaylist = playlist;
      if (!index) index.emplace(*lib.tracks());
      appendHeldTracks(i, *playlist, params, *index, results);
    }
    return results;
  }
  // The library ends here: its array of records becomes the results, which
  // spares two atomic counts per track and a second array.
  TrackArray results = std::move(*lib.tracks());
  std::erase_if(results, [&params](const auto& track) { return !passesTrackFilters(*track, params); });
  return results;
}
std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listContentsWithParameters(
    const QXiTunesListingParameters& params) {
  auto results = resultsWithParameters(params);
  if (auto* failure = std::get_if<QXiTunesLoadFailure>(&results)) return std::move(*failure);
  for (const auto& track : std::get<TrackArray>(results)) {
    std::printf("(%" PRId32 ")\t %s - %s \n", track->trackID(), track->trackName().value_or("").data(),
                track->trackArtist().value_or("").data());
  }
  std::fflush(stdout);
  return std::nullopt;
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listWithParameters(const QXiTunesListingParameters& params,
                                                                       ListingSink& sink) {
  return querying(params, [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
    PlaylistFilesSink* files = sink.playlistFiles();
    if (files != nullptr || params.listed == QXiTunesListingParameters::Listed::Playlists) {
      QXiTunesLibrary lib;
      if (auto failure = lib.loadFrom(source, acceptedOf(params))) return failure;
      startPlaylistMembers(params, lib.playlistEntries_, [&sink](std::string_view warning) { sink.warn(warning); });
      return settled(params, *lib.playlistEntries_.document, [&](const QXiTunesListingParameters& ready) {
        if (files != nullptr) {
          writePlaylistFiles(*lib.tracks(), lib.playlistEntries_, ready, sink, *files);
        } else {
          writePlaylistListing(*lib.tracks(), lib.playlistEntries_, ready, sink);
        }
      });
    }
    std::shared_ptr<QXiTunesPlaylist> firstPlaylist;
    std::shared_ptr<const plist::Document> document;
    std::vector<std::size_t> chosen;
    std::size_t records = 0;
    auto results = matchingTracks(
        params, source, &firstPlaylist, &document, &chosen, [&sink](std::string_view warning) { sink.warn(warning); },
        &records);
    if (auto* failure = std::get_if<QXiTunesLoadFailure>(&results)) return std::move(*failure);
    const TrackArray& tracks = std::get<TrackArray>(results);
    return settled(params, *document, [&](const QXiTunesListingParameters& ready) {
      if (LibraryFileSink* library = sink.libraryFile()) {
        const bool selecting = ready.playlist || ready.playlistId;
        writeLibraryFile(tracks, records, *document, selecting ? &chosen : nullptr, ready, sink, *library);
      } else {
        writeTrackListing(tracks, records, firstPlaylist.get(), *document, ready, sink);
      }
    });
  });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::analyseTracksWithParameters(const QXiTunesListingParameters& params,
                                                                                const TrackAnalysis& analyse,
                                                                                const WarningVisitor& warn,
                                                                                const WarningVisitor& note) {
  return querying(params, [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
    std::shared_ptr<const plist::Document> document;
    std::size_t records = 0;
    auto results = matchingTracks(params, source, nullptr, &document, nullptr, warn, &records);
    if (auto* failure = std::get_if<QXiTunesLoadFailure>(&results)) return std::move(*failure);
    const TrackArray& tracks = std::get<TrackArray>(results);
    return settled(params, *document, [&](const QXiTunesListingParameters& ready) {
      ListingQuery::InDocument query = ready.query.in(*document, ready.now);
      if (warn) warnOfMissingKeys(ready, query, *document, warn);
      TrackEntries entries(tracks, ready.pathRewrite, ready.members.get());
      const std::vector<std::size_t> places = query.placesOf(tracks.size(), entries);
      analyse(*document, entries, places);
      if (!note) return;
      for (const std::string& said : unusedChoiceNotes(ready, query, *document, places.empty(), records)) note(said);
    });
  });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::compareWithParameters(const QXiTunesListingParameters& params,
                                                                          const std::string& since,
                                                                          const FileComparison& compare) {
  return querying(params, [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
    // Both at once, on threads of their own: each read guards the pages of
    // its own file. Memory running out in a read is that file's failure.
    LibraryFileTracks files[2];
    std::optional<QXiTunesLoadFailure> failures[2];
    forEachSlice(2, 2, [&](unsigned, std::size_t first, std::size_t last) {
      for (std::size_t file = first; file < last; ++file) {
        failures[file] =
            failingForMemory([&] { return file == 0 ? source : LibrarySource::of(since); },
                             [&](const LibrarySource& read) { return readFileTracks(params, read, files[file]); });
      }
    });
    for (std::optional<QXiTunesLoadFailure>& failure : failures) {
      if (failure) return std::move(failure);
    }
    compare(files[0], files[1]);
    return std::nullopt;
  });
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::readFileTracks(const QXiTunesListingParameters& params,
                                                                   const LibrarySource& source,
                                                                   LibraryFileTracks& file) {
  QXiTunesLibrary lib;
  // Every entry: a track in the cloud changes too.
  if (auto failure = lib.loadFrom(source, QXiTunesTrack::Accepted::Every)) return failure;
  file.name = source.name;
  file.document = lib.playlistEntries_.document;
  file.tracks = std::move(*lib.tracks());
  file.chosen.assign(file.tracks.size(), false);
  if (!params.playlist && !params.playlistId) {
    for (std::size_t i = 0; i < file.tracks.size(); ++i) file.chosen[i] = passesTrackFilters(*file.tracks[i], params);
    return std::nullopt;
  }
  PlaylistPaths paths(lib.playlistEntries_.value);
  std::optional<TrackIndex> index;
  for (std::size_t i = 0; i < lib.playlistEntries_.value.count(); ++i) {
    if (!playlistChosen(paths, i, params)) continue;
    if (!index) index.emplace(file.tracks);
    const std::shared_ptr<QXiTunesPlaylist> playlist = playlistRecordAt(lib.playlistEntries_, i);
    for (std::int32_t id : playlist->itemTrackIDs()) {
      if (const std::shared_ptr<QXiTunesTrack>* track = index->find(id)) {
        const auto at = static_cast<std::size_t>(track - file.tracks.data());
        file.chosen[at] = passesTrackFilters(**track, params);
      }
    }
  }
  return std::nullopt;
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::loadFrom(const LibrarySource& source,
                                                             QXiTunesTrack::Accepted accepted) {
  auto read = readFrom(source);
  if (auto* failure = std::get_if<QXiTunesLoadFailure>(&read)) return std::move(*failure);
  return buildRecords(std::get<plist::ReadResult>(read), Records::TracksOnly, accepted);
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::inspectWithParameters(const QXiTunesListingParameters& params,
                                                                          const DocumentVisitor& inspect) {
  return querying(params, [&](const LibrarySource& source) -> std::optional<QXiTunesLoadFailure> {
    auto read = readFrom(source);
    if (auto* failure = std::get_if<QXiTunesLoadFailure>(&read)) return std::move(*failure);
    inspect(std::get<plist::ReadResult>(read));
    return std::nullopt;
  });
}
