// The forms a comparison of two library files is written in: lines for
// people by default, and JSON Lines (--json).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// Writes the lines of changed tracks into a sink of its own: a long list is
// written in batches at once, a writer to each batch.
class ChangeLines {
 public:
  virtual ~ChangeLines() = default;
  virtual void write(plist::TextSink& sink, const ListedChange& change) = 0;
};

// By default, "Changes since <OLDFILE>: <A> added, <R> removed, <C> changed",
// then a line per track, "+", "-" or "~" and the track as --list writes it,
// and under a changed one a line per key that differs,
// "\t<key>: <old> → <new>", each value as %{KEY} writes it on one line; a
// "Play Count" that grew adds " (+N)", one that fell " (reset)".
class ChangesForm {
 public:
  ChangesForm(StandardOutput& out, std::string sinceName) : out_(out), sinceName_(std::move(sinceName)) {}
  virtual ~ChangesForm() = default;

  // Before anything else: the documents of the library and of OLDFILE.
  virtual void readDocuments(const plist::Document& library, const plist::Document& since);
  // The keys the form writes, for the warning about a key no entry has.
  virtual std::vector<KeyName> keysRead() const { return {}; }
  // Whether the form writes the keys that differ, which cost a second
  // comparison of each changed track.
  virtual bool writesKeyChanges() const { return true; }
  virtual void writeStart(const ChangeCounts& counts);
  // A writer of the tracks' lines; valid while the form lives.
  virtual std::unique_ptr<ChangeLines> lines() const;

  bool goesOn() const { return !out_.failed(); }

 protected:
  StandardOutput& out_;

 private:
  std::string sinceName_;
  std::uint32_t libraryPlayCount_ = 0, sincePlayCount_ = 0;  // the ids of "Play Count"
};

// {"change":"added"|"removed"|"changed","track":<the entry as --json writes
// it>}, a changed one with "before" and "after": the keys that differ, with
// OLDFILE's values and the library's, null where a side lacks the key.
class ChangesJson final : public ChangesForm {
 public:
  using ChangesForm::ChangesForm;
  void writeStart(const ChangeCounts&) override {}
  std::unique_ptr<ChangeLines> lines() const override;
};
