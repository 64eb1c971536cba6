#include "export/csv_table.h"

namespace {

// A plain loop: find_first_of searches the set once per byte of the text.
bool needsQuotes(std::string_view bytes) {
  for (char c : bytes) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

void CsvField::take(std::string_view bytes) {
  if (!quoted_) {
    if (finishing_ && !needsQuotes(bytes)) {
      out_.append(bytes);
      return;
    }
    quoted_ = true;
    out_.append('"');
  }
  writeQuoted(bytes);
}

void CsvField::writeQuoted(std::string_view bytes) {
  for (std::size_t quote; (quote = bytes.find('"')) != std::string_view::npos; bytes.remove_prefix(quote + 1)) {
    out_.append(bytes.substr(0, quote + 1));
    out_.append('"');
  }
  out_.append(bytes);
}

void CsvField::finish() {
  finishing_ = true;
  drain();
  if (quoted_) out_.append('"');
  quoted_ = finishing_ = false;
}

namespace {

// The first characters on which a spreadsheet reads a cell as a formula.
bool startsAFormula(std::string_view cell) {
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

// The one entry a row is made of, as the keys read entries.
class RowEntry final : public QueriedEntries {
 public:
  RowEntry(plist::Value entry, std::optional<std::string_view> path, const ListingValues* listing)
      : entry_(entry), path_(path), listing_(listing) {}
  plist::Value dictionary(std::size_t) override { return entry_; }
  std::optional<std::string_view> path(std::size_t) override { return path_; }
  bool listingValues(std::size_t, ListingKey key, std::vector<std::string_view>& values) override {
    return listing_ != nullptr && *listing_ && (*listing_)(key, values);
  }

 private:
  plist::Value entry_;
  std::optional<std::string_view> path_;
  const ListingValues* listing_;
};

}  // namespace

CsvTable::CsvTable(std::vector<KeyName> columns, const plist::Document& document, bool safeCells)
    : names_(std::move(columns)), safeCells_(safeCells) {
  keys_.reserve(names_.size());
  for (const KeyName& name : names_) keys_.emplace_back(name, document);
}

void CsvTable::writeHeader(plist::TextSink& out) const {
  CsvField field(out);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (i > 0) out.append(',');
    field.append(names_[i].text);
    field.finish();
  }
  out.append("\r\n");
}

void CsvTable::writeRow(plist::TextSink& out, plist::Value entry, std::optional<std::string_view> path,
                        const ListingValues* listing) {
  RowEntry row(entry, path, listing);
  CsvField field(out);
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (i > 0) out.append(',');
    writeCsvCell(field, keys_[i].valueIn(row, 0), safeCells_, cell_, json_);
  }
  // An empty line is no row to most readers (python's csv reads no field,
  // others skip it): a lone empty field is written quoted.
  if (keys_.size() == 1 && cell_.empty()) out.append("\"\"");
  out.append("\r\n");
}

void writeCsvCell(CsvField& field, const EntryValue& value, bool safeCells, std::string& cell,
                  plist::JsonWriter& json) {
  cell.clear();
  value.appendText(cell, json);
  // A number stays as it is: -5 is a value, not a formula.
  if (safeCells && value.kind() != EntryValue::Kind::Number && startsAFormula(cell)) field.append('\'');
  field.append(cell);
  field.finish();
}
