// The forms a comparison of two library files is written in: lines for
// people by default, and JSON Lines (--json).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QXiTunesTrack.h"
#include "analysis/library_changes.h"
#include "output/standard_output.h"
#include "plist/plist_json.h"

// A track of a comparison as the forms write it.
struct ListedChange {
  ChangeKind kind;
  const QXiTunesTrack& track;          // the library's; OLDFILE's for a removed one
  const QXiTunesTrack* before;         // OLDFILE's, for a changed one
  const std::vector<KeyChange>& keys;  // those that differ, for a changed one
  std::int64_t plays;                  // since OLDFILE
};

// How many tracks of each kind the comparison lists, before -limit.
struct ChangeCounts {
  std::size_t added = 0;
  std::size_t removed = 0;
  std::size_t changed = 0;
};

// By default, "Changes since <OLDFILE>: <A> added, <R> removed, <C> changed",
// then a line per track, "+", "-" or "~" and the track as --list writes it,
// and under a changed one a line per key that differs,
// "\t<key>: <old> → <new>", each value as %{KEY} writes it on one line.
class ChangesForm {
 public:
  ChangesForm(StandardOutput& out, std::string sinceName) : out_(out), sinceName_(std::move(sinceName)) {}
  virtual ~ChangesForm() = default;

  // Before anything else: the documents of the library and of OLDFILE.
  virtual void readDocuments(const plist::Document&, const plist::Document&) {}
  // The keys the form writes, for the warning about a key no entry has.
  virtual std::vector<KeyName> keysRead() const { return {}; }
  // Whether the form writes the keys that differ, which cost a second
  // comparison of each changed track.
  virtual bool writesKeyChanges() const { return true; }
  virtual void writeStart(const ChangeCounts& counts);
  virtual void writeChange(const ListedChange& change);

  bool goesOn() const { return !out_.failed(); }

 protected:
  StandardOutput& out_;

 private:
  void writeValue(const EntryValue& value);

  std::string sinceName_;
  std::string text_;  // reused: one value's text
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};

// {"change":"added"|"removed"|"changed","track":<the entry as --json writes
// it>}, a changed one with "before" and "after": the keys that differ, with
// OLDFILE's values and the library's, null where a side lacks the key.
class ChangesJson final : public ChangesForm {
 public:
  using ChangesForm::ChangesForm;
  void writeStart(const ChangeCounts&) override {}
  void writeChange(const ListedChange& change) override;

 private:
  void writeKeys(const std::vector<KeyChange>& keys, bool after);

  std::string text_;
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};
