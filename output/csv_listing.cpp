/*
 * Writes a listing of tracks or playlists as CSV rows through a CsvTable. readDocument() creates
 * the table and must come before the first row, since the row methods use it unchecked. Every
 * write method asks for the header first, and a flag lets it out once.
 */
#include "output/csv_listing.h"

#include <algorithm>

CsvListing::CsvListing(StandardOutput& out, std::vector<KeyName> columns, PathRewrite rewrite)
    : QXiTunesListingForm(out), columns_(std::move(columns)), rewrite_(std::move(rewrite)) {
  // Reads the member columns_, as the parameter has been moved from by now.
  readsPath_ = std::any_of(columns_.begin(), columns_.end(),
                           [](const KeyName& name) { return name.kind == KeyName::Kind::Path; });
}

void CsvListing::readDocument(const plist::Document& document) { table_.emplace(columns_, document); }

// The header stands first in every listing, also one of no entries.
void CsvListing::writeHeaderOnce() {
  // Without a table the flag stays unset, so a later call can still write the header.
  if (headerWritten_ || !table_) return;
  headerWritten_ = true;
  table_->writeHeader(out_);
}

void CsvListing::writeStart(const QXiTunesPlaylist*) { writeHeaderOnce(); }

void CsvListing::writeTrack(const QXiTunesTrack& track) {
  writeHeaderOnce();
  // Stays unset for a track without a location, or when neither a column nor the rewrite needs the
  // path.
  std::optional<std::string_view> path;
  // With -pathfrom each path is read, shown or not, to tell whether it matched.
  if ((readsPath_ || rewrite_.active()) && track.trackPathURL()) {
    path_ = locationPath(*track.trackPathURL());
    rewrite_.apply(path_);
    path = path_;
  }
  table_->writeRow(out_, track.loadedDictionary(), path);
}

void CsvListing::writePlaylist(const QXiTunesPlaylistSummary& summary) {
  writeHeaderOnce();
  if (readsPath_) path_ = summary.path();
  table_->writeRow(out_, summary.playlist->entry(), readsPath_ ? std::optional<std::string_view>(path_) : std::nullopt);
}

void CsvListing::writeEnd() {
  writeHeaderOnce();
  // Known only after the last track, since a single match is enough to drop the note.
  if (rewrite_.matchedNone()) out_.note("-pathfrom matched no track's path");
}
