// -csv of a comparison: a column Change, then each key twice, the listed
// entry's value and OLDFILE's ("KEY before"), the pseudo-keys change and
// plays once.
#pragma once

#include <memory>
#include <vector>

#include "export/csv_table.h"
#include "output/changes_forms.h"
#include "query/location_path.h"

class ChangesCsv final : public ChangesForm {
 public:
  // `safeCells` as CsvTable takes it.
  ChangesCsv(StandardOutput& out, std::vector<KeyName> columns, PathRewrite rewrite, bool safeCells);
  void readDocuments(const plist::Document& library, const plist::Document& since) override;
  std::vector<KeyName> keysRead() const override { return columns_; }
  bool writesKeyChanges() const override { return false; }
  void writeStart(const ChangeCounts& counts) override;
  std::unique_ptr<ChangeLines> lines() const override;

 private:
  std::vector<KeyName> columns_;
  std::vector<EntryKey> libraryKeys_, sinceKeys_;  // by column
  PathRewrite rewrite_;
  bool safeCells_;
};
