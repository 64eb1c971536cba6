// The rows of -csv (RFC 4180): a header of the keys as written, then one row
// per listed entry of each key's text as %{KEY} prints it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plist/plist_json.h"
#include "plist/plist_value.h"
#include "query/query_key.h"

// One field, handed on as it is written. A field that fits the block is
// held back until it ends and enclosed in double quotes, its quotes doubled,
// only where it holds a comma, a quote, CR or LF; a longer one is enclosed
// whatever it holds, so that no field is ever held whole.
class CsvField final : public plist::TextSink {
 public:
  explicit CsvField(plist::TextSink& out) : out_(out) { useBlock(block_.data(), block_.size()); }
  // Ends the field; the next append begins another.
  void finish();

 private:
  void take(std::string_view bytes) override;
  void writeQuoted(std::string_view bytes);

  plist::TextSink& out_;
  std::array<char, 4096> block_;
  bool quoted_ = false;
  bool finishing_ = false;
};

class CsvTable {
 public:
  // With `safeCells`, a cell that is no number and begins with = + - @, a
  // tab or CR gets a ' before it, which a spreadsheet shows instead of
  // running the cell as a formula.
  CsvTable(std::vector<KeyName> columns, const plist::Document& document, bool safeCells = false);

  // Each row ends in CRLF.
  void writeHeader(plist::TextSink& out) const;
  // The row of `entry`, whose `path` is what %{path} prints (nothing where it
  // has none).
  // The keys a listing gives are what `listing` gives, where given.
  void writeRow(plist::TextSink& out, plist::Value entry, std::optional<std::string_view> path,
                const ListingValues* listing = nullptr);

 private:
  std::vector<KeyName> names_;
  std::vector<EntryKey> keys_;  // found once in the document
  bool safeCells_;
  std::string cell_;
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};

// Writes `value` as a cell of -csv, as %{KEY} prints it, with a ' before a
// formula under `safeCells`, and ends the field. `cell` holds its text
// meanwhile.
void writeCsvCell(CsvField& field, const EntryValue& value, bool safeCells, std::string& cell, plist::JsonWriter& json);
