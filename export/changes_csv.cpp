/*
 * Writes a comparison of two libraries as CSV. ChangesCsv finds its keys in both documents and
 * writes the header; the CsvRows that lines() makes writes a row per change. readDocuments() has
 * to run before lines(), which copies the keys found by then, and each row indexes them by column.
 * Header and rows both ask isChangeKey() whether a key takes one column or two, which keeps them
 * aligned: the keys Name and plays give Change,Name,Name before,plays.
 */
#include "export/changes_csv.h"

#include <string>

#include "query/track_path.h"

namespace {

// The one entry a cell is read from, as the keys read entries.
class CellEntry final : public QueriedEntries {
 public:
  CellEntry(const ListedChange& change, plist::Value entry, std::optional<std::string_view> path)
      : change_(change), entry_(entry), path_(path) {}
  plist::Value dictionary(std::size_t) override { return entry_; }
  std::optional<std::string_view> path(std::size_t) override { return path_; }
  // Every kind but Change gets the play count, so another pseudo-key needs a branch here and a
  // place in isChangeKey().
  EntryValue changeValue(KeyName::Kind kind, std::size_t) override {
    if (kind == KeyName::Kind::Change) return EntryValue::text(changeName(change_.kind));
    return EntryValue::number(ExactNumber::integer(change_.plays));
  }

 private:
  const ListedChange& change_;
  plist::Value entry_;
  std::optional<std::string_view> path_;
};

bool isChangeKey(const KeyName& name) {
  return name.kind == KeyName::Kind::Change || name.kind == KeyName::Kind::Plays;
}

// A row per change; the keys were found in each file by the form.
class CsvRows final : public ChangeLines {
 public:
  CsvRows(const std::vector<KeyName>& columns, const std::vector<EntryKey>& libraryKeys,
          const std::vector<EntryKey>& sinceKeys, PathRewrite rewrite, bool safeCells)
      : columns_(columns),
        libraryKeys_(libraryKeys),
        sinceKeys_(sinceKeys),
        rewrite_(std::move(rewrite)),
        safeCells_(safeCells) {}

  void write(plist::TextSink& sink, const ListedChange& change) override {
    CsvField field(sink);
    field.append(changeName(change.kind));
    field.finish();
    const bool removed = change.kind == ChangeKind::Removed;
    // A removed track is itself OLDFILE's entry, so it fills both cells of a key, both read by
    // sinceKeys_.
    const QXiTunesTrack* before = removed ? &change.track : change.before;
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      writeCell(sink, field, column, change, &change.track, removed);
      if (!isChangeKey(columns_[column])) writeCell(sink, field, column, change, before, true);
    }
    sink.append("\r\n");
  }

 private:
  // One cell of `track`'s entry, OLDFILE's when `since`; empty without one.
  void writeCell(plist::TextSink& sink, CsvField& field, std::size_t column, const ListedChange& change,
                 const QXiTunesTrack* track, bool since) {
    // The comma goes straight to the sink while the field holds bytes back, so the field before
    // must have been finished.
    sink.append(',');
    EntryValue value;
    if (track != nullptr) {
      std::optional<std::string_view> path;
      if (columns_[column].kind == KeyName::Kind::Path && readTrackPath(*track, &rewrite_, path_) != TrackPath::None) {
        // A view of the shared buffer: it holds only until the next path is read, by which time
        // this cell is written.
        path = path_;
      }
      CellEntry entry(change, track->loadedDictionary(), path);
      // Keys are looked up per document, so an entry is read with those of its own file.
      value = (since ? sinceKeys_ : libraryKeys_)[column].valueIn(entry, 0);
    }
    writeCsvCell(field, value, safeCells_, cell_, json_);
  }

  const std::vector<KeyName>& columns_;
  std::vector<EntryKey> libraryKeys_, sinceKeys_;  // copies: a key keeps scratch of its own
  PathRewrite rewrite_;
  bool safeCells_;
  std::string cell_, path_;
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};

}  // namespace

ChangesCsv::ChangesCsv(StandardOutput& out, std::vector<KeyName> columns, PathRewrite rewrite, bool safeCells)
    : ChangesForm(out, {}), columns_(std::move(columns)), rewrite_(std::move(rewrite)), safeCells_(safeCells) {}

// Appends one key per column, in column order, without clearing: meant to be called once.
void ChangesCsv::readDocuments(const plist::Document& library, const plist::Document& since) {
  for (const KeyName& name : columns_) {
    libraryKeys_.emplace_back(name, library);
    sinceKeys_.emplace_back(name, since);
  }
}

void ChangesCsv::writeStart(const ChangeCounts&) {
  CsvField field(out_);
  field.append("Change");
  field.finish();
  for (const KeyName& name : columns_) {
    out_.append(',');
    field.append(name.text);
    field.finish();
    if (isChangeKey(name)) continue;
    out_.append(',');
    field.append(name.text);
    field.append(" before");
    field.finish();
  }
  out_.append("\r\n");
}

// The rows refer to columns_ here, so they must not outlive this form.
std::unique_ptr<ChangeLines> ChangesCsv::lines() const {
  return std::make_unique<CsvRows>(columns_, libraryKeys_, sinceKeys_, rewrite_, safeCells_);
}
