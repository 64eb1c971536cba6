// What changed between two exports of one library: the tracks added, removed
// and changed, matched by their Persistent ID, which the player keeps while
// it renumbers Track IDs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QXiTunesTrack.h"
#include "query/entry_value.h"
#include "query/location_path.h"
#include "query/query_key.h"

enum class ChangeKind : std::uint8_t { Removed, Added, Changed };

// "removed", "added" or "changed".
std::string_view changeName(ChangeKind kind);

// A track that changed, by its index among the tracks of its file.
struct TrackChange {
  ChangeKind kind;
  std::uint32_t track;   // the library's track; OLDFILE's for a removed one
  std::uint32_t before;  // OLDFILE's track of a changed one
};

// A compared key whose values differ; a value is absent where its side lacks
// the key.
struct KeyChange {
  std::string_view key;  // as the library's entry writes it, else OLDFILE's
  EntryValue before;
  EntryValue after;
};

// One file of a comparison: every track entry's record, in file order, and
// the document they are values of.
struct ComparedFile {
  const plist::Document& document;
  const std::vector<std::shared_ptr<QXiTunesTrack>>& tracks;
};

class LibraryChanges {
 public:
  // Told of each ID that stands on two entries of one file (`sinceFile`
  // false: the library), once, as "Persistent ID <ID as the first entry
  // writes it>" or "Track ID <N>"; the entries of that ID in both files are
  // left out.
  using LeftOutVisitor = std::function<void(bool sinceFile, std::string_view id)>;

  // Matches the tracks of `library` and `since`: by Persistent ID (a text,
  // ASCII case ignored), else by Track ID among the tracks without one.
  // `keys` are those compared, nothing for every key but the two IDs;
  // `rewrite` moves the paths that the key `path` compares.
  LibraryChanges(ComparedFile library, ComparedFile since, std::optional<std::vector<KeyName>> keys,
                 PathRewrite rewrite, const LeftOutVisitor& leftOut);
  ~LibraryChanges();

  // Removed tracks in OLDFILE's order, then added and changed tracks in the
  // library's.
  const std::vector<TrackChange>& changes() const { return changes_; }

  class Comparer;
  // Reads the keys of changed tracks whose values differ, on one thread:
  // in the order of the compared keys given, else in the order of the
  // library's entry, then the keys only OLDFILE's entry has in its order.
  // Each thread that writes changes has one of its own.
  class KeyChangeReader {
   public:
    explicit KeyChangeReader(const LibraryChanges& changes);
    ~KeyChangeReader();
    // Nothing for a track that is not changed; valid until the next call.
    const std::vector<KeyChange>& of(const TrackChange& change);

   private:
    const LibraryChanges& changes_;
    std::unique_ptr<Comparer> comparer_;
    std::vector<KeyChange> keys_;
  };

  // The plays since OLDFILE: the growth of "Play Count", the new count where
  // it fell or the track is added, else 0; a count that is missing or no
  // integer counts as 0.
  std::int64_t playsOf(const TrackChange& change) const;

 private:
  ComparedFile library_;
  ComparedFile since_;
  std::uint32_t libraryPlayCount_, sincePlayCount_;  // the ids of "Play Count"
  std::unique_ptr<Comparer> comparer_;
  std::vector<TrackChange> changes_;
};

// The count of "Play Count" in `entry`, found under its key id
// `playCountKey`: 0 where the entry lacks it, nothing where it is no
// integer; a count above INT64_MAX as INT64_MAX.
std::optional<std::int64_t> playCountIn(plist::Value entry, std::uint32_t playCountKey);
