// The rows of -csv (RFC 4180): a header of the keys as written, then one row
// per listed entry of each key's text as %{KEY} prints it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist_json.h"
#include "platform/plist_value.h"
#include "query_key.h"

// Appends `field` as it is, or in double quotes with its quotes doubled when
// it holds a comma, a quote, CR or LF.
void appendCsvField(std::string& out, std::string_view field);

class CsvTable {
 public:
  CsvTable(std::vector<KeyName> columns, const plist::Document& document);

  // Each row ends in CRLF.
  void appendHeader(std::string& out) const;
  // The row of `entry`, whose `path` is what %{path} prints (nothing where it
  // has none).
  void appendRow(std::string& out, plist::Value entry, std::optional<std::string_view> path);

 private:
  std::vector<KeyName> names_;
  std::vector<EntryKey> keys_;  // found once in the document
  std::string cell_;
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};
