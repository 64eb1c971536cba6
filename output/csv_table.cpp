/*
 * Builds CSV text: a header from the key names and a row from the values those keys read in one
 * entry. The keys are resolved against the document once, in the constructor, and each row reuses
 * them through a small adapter that presents the entry as a list of one.
 */
#include "output/csv_table.h"

void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (std::size_t at = 0;;) {
    std::size_t quote = field.find('"', at);
    if (quote == std::string_view::npos) {
      out += field.substr(at);
      break;
    }
    // Copies up to and including the quote, then adds a second one. The field a"b becomes "a""b"
    // with the outer quotes.
    out += field.substr(at, quote + 1 - at);
    out += '"';
    at = quote + 1;
  }
  out += '"';
}

namespace {

// The one entry a row is made of, as the keys read entries.
class RowEntry final : public QueriedEntries {
 public:
  RowEntry(plist::Value entry, std::optional<std::string_view> path) : entry_(entry), path_(path) {}
  // The place is ignored, as there is only one entry; appendRow() passes 0.
  plist::Value dictionary(std::size_t) override { return entry_; }
  std::optional<std::string_view> path(std::size_t) override { return path_; }

 private:
  plist::Value entry_;
  std::optional<std::string_view> path_;
};

}  // namespace

CsvTable::CsvTable(std::vector<KeyName> columns, const plist::Document& document) : names_(std::move(columns)) {
  keys_.reserve(names_.size());
  // keys_ keeps the order of names_, which is what lines up the cells with the header.
  for (const KeyName& name : names_) keys_.emplace_back(name, document);
}

void CsvTable::appendHeader(std::string& out) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (i > 0) out += ',';
    appendCsvField(out, names_[i].text);
  }
  out += "\r\n";
}

void CsvTable::appendRow(std::string& out, plist::Value entry, std::optional<std::string_view> path) {
  RowEntry row(entry, path);
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (i > 0) out += ',';
    // The value's text is appended to the buffer, so a cell left uncleared would repeat its
    // neighbour's text.
    cell_.clear();
    keys_[i].valueIn(row, 0).appendText(cell_, json_);
    appendCsvField(out, cell_);
  }
  out += "\r\n";
}
