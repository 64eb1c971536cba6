/*
 * Drives the listings of a loaded library: its tracks, its playlists, a file for each playlist, or
 * a library file. Each of the four writers hands the sink the document, binds the query to it and
 * warns of unknown keys before the first entry. The entries follow, then the notes on unused
 * choices and writeEnd(), in that order; a writer that stops early reaches neither of the last
 * two. A playlist is known throughout by its index in the playlist entries, which leads to its
 * path, its rules and its tracks.
 */
#include "library/listings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "library/playlist_choice.h"
#include "library/selection_writing.h"
#include "library/smart_playlists.h"
#include "library/unused_choices.h"

namespace {

// The rules and the limit of playlist `index`: none for one that is not
// smart, is a Genius list or has rules that cannot be read.
bool playlistValues(SmartPlaylists& smart, std::size_t index, ListingKey key, std::vector<std::string_view>& values,
                    bool live) {
  // False means the key is not one answered here. True with nothing appended means that it is, but
  // that this playlist has no value for it.
  if (key != ListingKey::Rules && key != ListingKey::Limit) return false;
  // Under --live the fallback line says why instead.
  const SmartPlaylists::Written* written = smart.isSmart(index) ? smart.writtenOf(index, live) : nullptr;
  if (written != nullptr && !written->info.genius)
    values.push_back(key == ListingKey::Rules ? written->rules : written->limit);
  return true;
}

// The matching playlists of a listing, by their index in the playlist entries.
class PlaylistEntries final : public QueriedEntries {
 public:
  PlaylistEntries(PlaylistPaths& paths, const std::vector<std::size_t>& indices, SmartPlaylists& smart, bool live)
      : paths_(paths), indices_(indices), smart_(smart), live_(live) {}
  // A place counts within the matching playlists, not within the library: with indices 2, 5 and 9,
  // place 1 is playlist 5.
  plist::Value dictionary(std::size_t place) override { return paths_.entries().objectAtIndex(indices_[place]); }
  std::optional<std::string_view> path(std::size_t place) override {
    // Kept in a member because the caller gets a view of it; the next call overwrites the text, so
    // a view is good only until then.
    path_ = paths_.pathOf(indices_[place]);
    return path_;
  }
  bool listingValues(std::size_t place, ListingKey key, std::vector<std::string_view>& values) override {
    return playlistValues(smart_, indices_[place], key, values, live_);
  }

 private:
  PlaylistPaths& paths_;
  // Held by reference: the vector must outlive this object and keep its order while places are in
  // use.
  const std::vector<std::size_t>& indices_;
  SmartPlaylists& smart_;
  bool live_;
  std::string path_;
};

}  // namespace

// The playlists that hold a track, as the run's members say.
TrackListingValues trackPlaylistsOf(const QXiTunesListingParameters& params) {
  // Captures the pointer to the members rather than the parameters, so the function keeps the
  // members alive by itself. Without members it answers false for every key.
  return [members = params.members](const QXiTunesTrack& track, ListingKey key, std::vector<std::string_view>& values) {
    if (!members || (key != ListingKey::Playlist && key != ListingKey::PlaylistId)) return false;
    members->appendPlaylistsOf(track.trackID(), key, values);
    return true;
  };
}

std::optional<QXiTunesLoadFailure> settleNow(QXiTunesListingParameters& params, const plist::Document& document) {
  if (!params.nowFromExport) return std::nullopt;
  plist::Value date = document.root().objectForKey("Date");
  // The final true marks misuse, which is why an option stands where the file's name would be.
  if (!date.is(plist::Kind::Date)) return QXiTunesLoadFailure{"-now export", "the library has no Date", 0, false, true};
  params.now = date.date();
  // With the date settled, a further call returns at once and leaves `now` alone.
  params.nowFromExport = false;
  return std::nullopt;
}

void warnOfMissingKeys(const QXiTunesListingParameters& params, const ListingQuery::InDocument& query,
                       const plist::Document& document, const std::function<void(std::string_view)>& warn,
                       const std::vector<KeyName>& sinkKeys) {
  // The query's keys start the list and the others join only if their text is not in it yet, so a
  // key used in both the query and -by is not warned of a second time.
  std::vector<std::string> keys = query.keysNotFound();
  auto check = [&](const KeyName& key) {
    if (!EntryKey(key, document).isInDocument() && std::find(keys.begin(), keys.end(), key.text) == keys.end()) {
      keys.push_back(key.text);
    }
  };
  for (const KeyName& key : params.groupKeys) check(key);
  for (const KeyName& key : sinkKeys) check(key);
  for (const std::string& key : keys) warn("no entry has the key " + key);
}

void noteUnusedChoices(const QXiTunesListingParameters& params, const ListingQuery::InDocument& query,
                       const plist::Document& document, bool nothingListed, std::size_t filed, ListingSink& sink) {
  for (const std::string& note : unusedChoiceNotes(params, query, document, nothingListed, filed)) sink.note(note);
}

std::shared_ptr<QXiTunesPlaylist> playlistRecordAt(const plist::SharedValue& entries, std::size_t index) {
  return QXiTunesPlaylist::initWithDictionary({entries.document, entries.value.objectAtIndex(index)});
}

void writeTrackListing(const TrackRecords& tracks, std::size_t records, const QXiTunesPlaylist* firstPlaylist,
                       const plist::Document& document, const QXiTunesListingParameters& params, ListingSink& sink) {
  sink.readDocument(document);
  sink.readTrackValues(trackPlaylistsOf(params));
  ListingQuery::InDocument query = params.query.in(document, params.now);
  warnOfMissingKeys(
      params, query, document, [&sink](std::string_view warning) { sink.warn(warning); }, sink.keysRead());
  Selection selection = select(tracks, params, query, document, sink);
  sink.writeStart(firstPlaylist);
  // False ends the run without notes or writeEnd(), which is kept for a listing written whole.
  if (!writeSelected(tracks, selection, sink)) return;
  noteUnusedChoices(params, query, document, selection.nonePassedQuery, records, sink);
  sink.writeEnd();
}

void writePlaylistListing(const TrackRecords& tracks, const plist::SharedValue& playlistEntries,
                          const QXiTunesListingParameters& params, ListingSink& sink) {
  const plist::Document& document = *playlistEntries.document;
  sink.readDocument(document);
  ListingQuery::InDocument query = params.query.in(document, params.now);
  warnOfMissingKeys(
      params, query, document, [&sink](std::string_view warning) { sink.warn(warning); }, sink.keysRead());
  PlaylistPaths paths(playlistEntries.value);
  SmartPlaylists& smart = params.members->smart();
  std::optional<TrackIndex> index;
  std::size_t i = 0;
  QXiTunesPlaylistSummary summary;
  // This callback and the one for listing values capture `i` by reference. They answer for the
  // playlist `i` names when they are called, so `i` must be set before write() and stay put until
  // the sink is done.
  summary.path = [&paths, &i] { return paths.pathOf(i); };
  // Whether playlists were shown, each without a track.
  bool shown = false, everyOneEmpty = true;
  summary.listingValues = [&smart, &i, &params](ListingKey key, std::vector<std::string_view>& values) {
    return playlistValues(smart, i, key, values, params.live);
  };
  // Whether the listing goes on after playlist `i`, which matched.
  auto write = [&] {
    summary.playlist = playlistRecordAt(playlistEntries, i);
    // Built at most once, and only when a playlist needs it: a run over empty playlists never pays
    // for indexing the tracks. Under --live even a playlist without stored items needs it, since
    // its rules may select tracks.
    if (!index && (params.live || !summary.playlist->itemTrackIDs().empty())) index.emplace(tracks);
    summary.trackCount = index ? heldTrackCount(i, *summary.playlist, params, *index) : 0;
    shown = true;
    everyOneEmpty = everyOneEmpty && summary.trackCount == 0;
    sink.writePlaylist(summary);
    return sink.writesSucceeded();
  };
  const std::size_t count = playlistEntries.value.count();
  // Without a query each playlist is written as soon as it is found to match, with `i` itself as
  // the loop variable.
  if (params.query.isEmpty()) {
    for (; i < count; ++i) {
      if (playlistChosen(paths, i, params) && !write()) return;
    }
  } else {
    // A query orders and counts the matching playlists before the first is written.
    std::vector<std::size_t> matching;
    for (std::size_t at = 0; at < count; ++at) {
      if (playlistChosen(paths, at, params)) matching.push_back(at);
    }
    PlaylistEntries entries(paths, matching, smart, params.live);
    // The places come back in the query's order and index `matching`: if that holds 2, 5 and 9,
    // places 2 and 0 write playlist 9 and then playlist 2.
    for (std::size_t place : query.placesOf(matching.size(), entries)) {
      i = matching[place];
      if (!write()) return;
    }
  }
  // write() has checked after each playlist, but if none matched, nothing has asked the sink yet.
  if (!sink.writesSucceeded()) return;
  // everyOneEmpty starts out true, so alone it would also hold when no playlist matched. Counts of
  // 0 and 0 give true here, 0 and 3 give false, and no playlists at all give false.
  noteUnusedChoices(params, query, document, shown && everyOneEmpty, tracks.size(), sink);
  sink.writeEnd();
}

namespace {

// The names of a playlist's path, its folders' outermost first.
class PathNames {
 public:
  explicit PathNames(PlaylistPaths& paths) : paths_(paths) {}
  // The result is one reused vector, so the next call replaces the names; a caller that needs them
  // longer must copy them.
  const std::vector<std::string_view>& of(std::size_t index) {
    const std::vector<std::uint32_t>& chain = paths_.chainOf(index);
    names_.clear();
    // The chain runs from the playlist outwards, so it is read backwards: a chain of 7, 4, 1 gives
    // the names of 1, 4 and 7.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      names_.push_back(playlistName(paths_.entries().objectAtIndex(*it)));
    }
    return names_;
  }

 private:
  PlaylistPaths& paths_;
  std::vector<std::string_view> names_;
};

}  // namespace

void writePlaylistFiles(const TrackRecords& tracks, const plist::SharedValue& playlistEntries,
                        const QXiTunesListingParameters& params, ListingSink& sink, PlaylistFilesSink& files) {
  const plist::Document& document = *playlistEntries.document;
  sink.readDocument(document);
  sink.readTrackValues(trackPlaylistsOf(params));
  ListingQuery::InDocument query = params.query.in(document, params.now);
  warnOfMissingKeys(params, query, document, [&sink](std::string_view warning) { sink.warn(warning); });
  PlaylistPaths paths(playlistEntries.value);
  const std::vector<std::size_t> chosen = playlistsOfFiles(paths, params);
  PathNames names(paths);
  // A pass of its own, so that the sink knows the names of all the files before it makes the
  // folder or begins the first playlist.
  for (std::size_t at : chosen) files.reserveFolders(names.of(at));
  if (!files.makeFolder()) return;
  TrackIndex index(tracks);
  for (std::size_t at : chosen) {
    auto playlist = playlistRecordAt(playlistEntries, at);
    TrackRecords listed;
    appendHeldTracks(at, *playlist, params, index, listed);
    // A playlist that could not begin gets no tracks and no endPlaylist(); the loop goes on with
    // the next one.
    if (!files.beginPlaylist(*playlist, names.of(at))) continue;
    // Selected anew for each playlist, so sorting and limit apply within each file: a limit of 10
    // tracks over three playlists can write 30.
    Selection selection = select(listed, params, query, document, sink);
    if (!writeSelected(listed, selection, sink)) return;
    files.endPlaylist();
  }
  // Each file had a selection of its own and none speaks for the whole run, so nothingListed is
  // passed as false.
  noteUnusedChoices(params, query, document, false, tracks.size(), sink);
  sink.writeEnd();
}

void writeLibraryFile(const TrackRecords& tracks, std::size_t records, const plist::Document& document,
                      const std::vector<std::size_t>* chosenPlaylists, const QXiTunesListingParameters& params,
                      ListingSink& sink, LibraryFileSink& library) {
  sink.readDocument(document);
  ListingQuery::InDocument query = params.query.in(document, params.now);
  warnOfMissingKeys(params, query, document, [&sink](std::string_view warning) { sink.warn(warning); });
  const Selection selection = select(tracks, params, query, document, sink);
  // The tracks must be written before writeLibrary(), which the sink expects after the last of
  // them; if this fails, the playlists are not written either.
  if (!writeSelected(tracks, selection, sink)) return;
  PlaylistPaths paths(document.root().objectForKey("Playlists"));
  // Choosing playlist 7 inside folder 4 inside folder 1 marks 1, 4 and 7, so that a kept playlist
  // does not lose the folders above it.
  library.writeLibrary(playlistsWithTheirFolders(paths, chosenPlaylists));
  noteUnusedChoices(params, query, document, selection.nonePassedQuery, records, sink);
  sink.writeEnd();
}
