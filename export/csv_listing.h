// -csv: the listing as a table for spreadsheets and scripts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/csv_table.h"
#include "output/default_lines.h"
#include "query/location_path.h"

class CsvListing final : public QXiTunesListingForm {
 public:
  // `safeCells` as for CsvTable.
  CsvListing(StandardOutput& out, std::vector<KeyName> columns, PathRewrite rewrite, bool safeCells = false);
  void readDocument(const plist::Document& document) override;
  void readTrackValues(TrackListingValues values) override;
  std::vector<KeyName> keysRead() const override { return columns_; }
  void writeStart(const QXiTunesPlaylist* firstPlaylist) override;
  void writeTrack(const QXiTunesTrack& track) override;
  // In batches while no path is moved: the rewrite counts its matches over the
  // whole listing.
  std::unique_ptr<TrackLineWriter> batchWriter() const override;
  void writePlaylist(const QXiTunesPlaylistSummary& summary) override;
  void writeEnd() override;

 private:
  void writeHeaderOnce();

  std::vector<KeyName> columns_;
  std::optional<CsvTable> table_;
  bool readsPath_ = false;
  bool safeCells_;
  bool headerWritten_ = false;
  PathRewrite rewrite_;
  std::string path_;                // reused: one decoding per track
  TrackListingValues trackValues_;  // where a column is a track's playlists
};
