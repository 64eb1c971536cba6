#include "export/csv_listing.h"

#include <algorithm>

#include "query/track_path.h"

CsvListing::CsvListing(StandardOutput& out, std::vector<KeyName> columns, PathRewrite rewrite, bool safeCells)
    : QXiTunesListingForm(out), columns_(std::move(columns)), safeCells_(safeCells), rewrite_(std::move(rewrite)) {
  readsPath_ = namesPath(columns_);
}

void CsvListing::readDocument(const plist::Document& document) { table_.emplace(columns_, document, safeCells_); }

void CsvListing::readTrackValues(TrackListingValues values) {
  if (namesPlaylists(columns_)) trackValues_ = std::move(values);
}

// The header stands first in every listing, also one of no entries.
void CsvListing::writeHeaderOnce() {
  if (headerWritten_ || !table_) return;
  headerWritten_ = true;
  table_->writeHeader(out_);
}

void CsvListing::writeStart(const QXiTunesPlaylist*) { writeHeaderOnce(); }

namespace {

// The row of a track, its path decoded into `path` where `readsPath`, and
// moved by `rewrite` where that is given.
void writeTrackRow(plist::TextSink& out, CsvTable& table, const QXiTunesTrack& track, bool readsPath,
                   PathRewrite* rewrite, std::string& path, const TrackListingValues* trackValues = nullptr) {
  std::optional<std::string_view> shown;
  // With -pathfrom each path is read, shown or not, to tell whether it matched.
  if ((readsPath || rewrite != nullptr) && readTrackPath(track, rewrite, path) != TrackPath::None) shown = path;
  if (trackValues == nullptr || !*trackValues) return table.writeRow(out, track.loadedDictionary(), shown);
  const ListingValues listing = [&](ListingKey key, std::vector<std::string_view>& values) {
    return (*trackValues)(track, key, values);
  };
  table.writeRow(out, track.loadedDictionary(), shown, &listing);
}

class CsvRows final : public TrackLineWriter {
 public:
  CsvRows(const CsvTable& table, bool readsPath) : table_(table), readsPath_(readsPath) {}
  void write(plist::TextSink& sink, const QXiTunesTrack& track) override {
    writeTrackRow(sink, table_, track, readsPath_, nullptr, path_);
  }

 private:
  CsvTable table_;
  bool readsPath_;
  std::string path_;
};

}  // namespace

void CsvListing::writeTrack(const QXiTunesTrack& track) {
  writeHeaderOnce();
  writeTrackRow(out_, *table_, track, readsPath_, rewrite_.active() ? &rewrite_ : nullptr, path_, &trackValues_);
}

std::unique_ptr<TrackLineWriter> CsvListing::batchWriter() const {
  // The playlists that hold a track are found as they are asked for, on one thread.
  if (rewrite_.active() || !table_ || !headerWritten_ || trackValues_) return nullptr;
  return std::make_unique<CsvRows>(*table_, readsPath_);
}

void CsvListing::writePlaylist(const QXiTunesPlaylistSummary& summary) {
  writeHeaderOnce();
  if (readsPath_) path_ = summary.path();
  table_->writeRow(out_, summary.playlist->entry(), readsPath_ ? std::optional<std::string_view>(path_) : std::nullopt,
                   &summary.listingValues);
}

void CsvListing::writeEnd() {
  writeHeaderOnce();
  noteUnmatchedPrefix(out_, rewrite_);
}
