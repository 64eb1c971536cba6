/*
 * Checks the options of --changes, then lists the tracks removed from, added to or changed in the
 * library since an older file. listChanges reads the -since text without testing for it, so
 * changesChecked has to accept the command line first. It picks a form for the output and hands a
 * callback to QXiTunesLibrary, which supplies the tracks of both files. The callback filters the
 * changes one kind at a time through the query, joins them into one list, cuts that to the limit
 * and writes it. Throughout, a change's `track` is an index into the older file for a removed
 * track and into the library otherwise.
 */
#include "cli/changes_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "analysis/entry_groups.h"
#include "analysis/library_changes.h"
#include "export/changes_csv.h"
#include "output/changes_forms.h"
#include "output/default_lines.h"
#include "platform/ordered_batches.h"
#include "query/track_path.h"

namespace {

using enum Option;

// The tracks of one kind of change, as the query reads them: the library's
// entry of an added or changed track, OLDFILE's of a removed one.
class ChangedEntries final : public QueriedEntries {
 public:
  // Keeps references to the changes, the file and the comparison, so all three must outlive this
  // object; the rewrite is its own.
  ChangedEntries(const std::vector<TrackChange>& changes, const LibraryFileTracks& file, const LibraryChanges& all,
                 PathRewrite rewrite)
      : changes_(changes), file_(file), all_(all), rewrite_(std::move(rewrite)) {}
  plist::Value dictionary(std::size_t place) override { return track(place).loadedDictionary(); }
  // The view points into path_, which the next call overwrites, so a caller has to use or copy one
  // path before asking for another.
  std::optional<std::string_view> path(std::size_t place) override {
    if (readTrackPath(track(place), &rewrite_, path_) == TrackPath::None) return std::nullopt;
    return path_;
  }
  // Any kind other than Change is answered with the play figure, so a further kind of key would
  // need its own branch here.
  EntryValue changeValue(KeyName::Kind kind, std::size_t place) override {
    if (kind == KeyName::Kind::Change) return EntryValue::text(changeName(changes_[place].kind));
    return EntryValue::number(ExactNumber::integer(all_.playsOf(changes_[place])));
  }

 private:
  // A place counts within changes_, not within the file: place 0 may be track 57 of the file.
  const QXiTunesTrack& track(std::size_t place) const { return *file_.tracks[changes_[place].track]; }

  const std::vector<TrackChange>& changes_;
  const LibraryFileTracks& file_;
  const LibraryChanges& all_;
  PathRewrite rewrite_;
  std::string path_;
};

// One warning for each key of the query, then of -keys, then of the form,
// that no dictionary of either file has.
void warnOfKeys(const ListingQuery& query, double now, const std::optional<std::vector<KeyName>>& keys,
                const std::vector<KeyName>& formKeys, const plist::Document& library, const plist::Document& since,
                StandardOutput& out) {
  std::vector<std::string> missing;
  // A key is missing when both files lack it. If the older file lacks A and B and the library
  // lacks B and C, the warning is for B alone.
  const std::vector<std::string> notInSince = query.in(since, now).keysNotFound();
  for (const std::string& key : query.in(library, now).keysNotFound()) {
    if (std::find(notInSince.begin(), notInSince.end(), key) != notInSince.end()) missing.push_back(key);
  }
  // Skips a key already in the list, so one named both by the query and by -keys is warned of
  // once.
  auto check = [&](const KeyName& key) {
    if (EntryKey(key, library).isInDocument() || EntryKey(key, since).isInDocument()) return;
    if (std::find(missing.begin(), missing.end(), key.text) == missing.end()) missing.push_back(key.text);
  };
  if (keys) std::for_each(keys->begin(), keys->end(), check);
  std::for_each(formKeys.begin(), formKeys.end(), check);
  for (const std::string& key : missing) out.warn("no entry has the key " + key);
}

// The lines of the changes listed, through `form`; a long list is made in
// batches on several threads, a writer and a reader of the keys that differ
// to each batch, and written in order.
void writeChanges(const std::vector<TrackChange>& listed, const LibraryChanges& changes,
                  const LibraryFileTracks& library, const LibraryFileTracks& earlier, const ChangesForm& form,
                  StandardOutput& out) {
  static const std::vector<KeyChange> kNoKeys;
  // Writes the changes from `first` up to but not including `last`. It makes its own line writer
  // and key reader on each call, so batches running at the same time share neither.
  auto write = [&](plist::TextSink& sink, std::size_t first, std::size_t last) {
    std::unique_ptr<ChangeLines> lines = form.lines();
    LibraryChanges::KeyChangeReader keys(changes);
    for (std::size_t i = first; i < last; ++i) {
      const TrackChange& change = listed[i];
      const QXiTunesTrack& track = *(change.kind == ChangeKind::Removed ? earlier : library).tracks[change.track];
      // `before` is an index into the older file and is read for a changed track alone; the form
      // gets null for the other kinds.
      const QXiTunesTrack* before = change.kind == ChangeKind::Changed ? earlier.tracks[change.before].get() : nullptr;
      // The keys that differ are looked up only for a form that writes them, which spares the
      // others that work.
      lines->write(sink, ListedChange{change.kind, track, before, form.writesKeyChanges() ? keys.of(change) : kNoKeys,
                                      changes.playsOf(change)});
    }
  };
  // Zero threads means the list is written straight to `out` by this thread, with no batches.
  if (const unsigned threads = listingThreads(listed.size()); threads != 0) {
    forEachBatchInOrder<std::string>(
        listed.size(), threads, kListingBytesPerBatch,
        [&](std::size_t first, std::size_t last, std::string& batch) {
          // Emptied first so that the string holds this batch's text and nothing from an earlier
          // use.
          batch.clear();
          plist::StringSink sink(batch);
          write(sink, first, last);
          // Drained before the size is taken, so that text still held by the sink is counted and
          // handed on.
          sink.drain();
          return batch.size();
        },
        [&](const std::string& batch) {
          out.append(batch);
          // Tells the batch loop whether the output still accepts text.
          return !out.failed();
        });
  } else {
    write(out, 0, listed.size());
  }
}

// After the changes, as after a listing: a -pathfrom that matched none of the
// listed entries' paths, both entries of a changed track, in the order the
// forms write them. The first path that matches ends the search.
void noteUnmatchedPrefixAmong(const std::vector<TrackChange>& listed, const LibraryFileTracks& library,
                              const LibraryFileTracks& earlier, PathRewrite rewrite, StandardOutput& out) {
  if (!rewrite.active()) return;
  std::string path;
  auto matches = [&](const QXiTunesTrack& track) { return readTrackPath(track, &rewrite, path) == TrackPath::Moved; };
  for (const TrackChange& change : listed) {
    if (matches(*(change.kind == ChangeKind::Removed ? earlier : library).tracks[change.track])) return;
    if (change.kind == ChangeKind::Changed && matches(*earlier.tracks[change.before])) return;
  }
  noteUnmatchedPrefix(out, rewrite);
}

// Nothing when -keys was not given; otherwise either the parsed keys or the text of the error.
std::optional<std::variant<std::vector<KeyName>, std::string>> parsedKeys(const CommandLine& line) {
  if (const std::string* text = line.text(Keys)) return parseGroupKeys(*text);
  return std::nullopt;
}

}  // namespace

bool changeKeysReadPath(const CommandLine& line) {
  auto parsed = parsedKeys(line);
  // Keys that do not parse count as not reading the path; changesChecked is what reports the
  // error.
  const auto* keys = parsed ? std::get_if<std::vector<KeyName>>(&*parsed) : nullptr;
  return keys != nullptr && namesPath(*keys);
}

bool changesChecked(const CommandLine& line, Command command, std::optional<std::vector<KeyName>>& keys) {
  if (line.reportedValueGivenAsFlag(command, CheckStage::Changes)) return false;
  if (command != Command::Changes) {
    if (line.given(Since)) return refuse("-since goes with --changes");
    if (line.given(Keys)) return refuse("-keys goes with --changes");
    return true;
  }
  if (line.requested(List) || line.requested(Playlists) || line.requested(Stats) || line.given(Duplicates) ||
      line.given(Missing)) {
    return refuse("--changes cannot be combined with another command");
  }
  // Must come before the comparison with "-" below, which dereferences the -since text.
  if (!line.given(Since)) return refuse("--changes needs -since FILE");
  if (line.given(Format) || line.given(M3u) || line.given(M3uDir) || line.given(Plist)) {
    return refuse("--changes writes lines, --json or -csv");
  }
  if (auto parsed = parsedKeys(line)) {
    if (const auto* error = std::get_if<std::string>(&*parsed)) {
      std::fprintf(stderr, "trelmix: -keys: %s\n", error->c_str());
      return false;
    }
    // Reached only when the keys parsed; without -keys the caller's value is left as it was.
    keys = std::move(std::get<std::vector<KeyName>>(*parsed));
  }
  const std::string* library = line.text(Library);
  if (*line.text(Since) == "-" && library != nullptr && *library == "-") {
    return refuse("-since and -library cannot both read standard input");
  }
  return true;
}

std::optional<QXiTunesLoadFailure> listChanges(const CommandLine& line, const QXiTunesListingParameters& params,
                                               std::optional<std::vector<KeyName>> keys,
                                               std::optional<std::uint64_t> limit, std::vector<KeyName> csvKeys,
                                               StandardOutput& out) {
  const std::string& since = *line.text(Since);
  std::unique_ptr<ChangesForm> form;
  const std::string sinceName = since == "-" ? "standard input" : since;
  if (line.given(Json)) {
    form = std::make_unique<ChangesJson>(out, sinceName);
  } else if (line.given(Csv)) {
    for (KeyName& key : csvKeys) key = key.asChangeKey();
    form = std::make_unique<ChangesCsv>(out, std::move(csvKeys), params.pathRewrite, line.given(SafeCells));
  } else {
    form = std::make_unique<ChangesForm>(out, sinceName);
  }
  // Captures the locals of this function by reference, the form among them, so it must not be kept
  // beyond this call.
  auto compare = [&](LibraryFileTracks& library, LibraryFileTracks& earlier) {
    warnOfKeys(params.query, params.now, keys, form->keysRead(), *library.document, *earlier.document, out);
    LibraryChanges changes(
        {*library.document, library.tracks}, {*earlier.document, earlier.tracks}, keys, params.pathRewrite,
        [&](bool sinceFile, std::string_view id) {
          out.warn((sinceFile ? earlier : library).name + ": " + std::string(id) + " is on two tracks; left out");
        });
    form->readDocuments(*library.document, *earlier.document);
    // Each kind in its turn, as the filters and the query keep it.
    std::vector<TrackChange> listed;
    ChangeCounts counts;
    for (ChangeKind kind : {ChangeKind::Removed, ChangeKind::Added, ChangeKind::Changed}) {
      const LibraryFileTracks& file = kind == ChangeKind::Removed ? earlier : library;
      std::vector<TrackChange> ofKind;
      for (const TrackChange& change : changes.changes()) {
        // `chosen` is indexed like the tracks of the same file, so a removed track is tested
        // against the older file's choices.
        if (change.kind == kind && file.chosen[change.track]) ofKind.push_back(change);
      }
      ChangedEntries entries(ofKind, file, changes, params.pathRewrite);
      // The query is bound to the document the entries come from, hence a separate run for each
      // kind. The places it returns are indexes into ofKind, in the order to be listed.
      const std::vector<std::size_t> places =
          params.query.in(*file.document, params.now).placesOf(ofKind.size(), entries);
      (kind == ChangeKind::Removed ? counts.removed
       : kind == ChangeKind::Added ? counts.added
                                   : counts.changed) = places.size();
      for (std::size_t place : places) listed.push_back(ofKind[place]);
    }
    // The counts are written before the limit is applied, so they give the full totals. With 3
    // removed, 5 added, 2 changed and a limit of 4, the form is told 3, 5 and 2, while the lines
    // cover the 3 removed tracks and the first added one.
    form->writeStart(counts);
    if (limit && listed.size() > *limit) listed.resize(static_cast<std::size_t>(*limit));
    writeChanges(listed, changes, library, earlier, *form, out);
    // Given the list after the cut, so a prefix that matches only tracks beyond the limit is still
    // noted as unmatched.
    noteUnmatchedPrefixAmong(listed, library, earlier, params.pathRewrite, out);
  };
  return QXiTunesLibrary::compareWithParameters(params, since, compare);
}
