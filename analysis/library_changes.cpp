#include "analysis/library_changes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/parallel_slices.h"
#include "platform/seeded_hash.h"
#include "query/track_path.h"

namespace {

constexpr std::string_view kPersistentID = "Persistent ID";
constexpr std::string_view kTrackID = "Track ID";

// The values of a dictionary found by their keys' texts: where two
// dictionaries hold their keys in other orders, a walk of one's entries for
// each key of the other would take the square of their number on a file
// made so. Made only then, as most entries of two exports stand alike.
class ValuesByKey {
 public:
  void index(plist::Value dictionary) {
    byKey_.clear();
    for (const plist::Value::Entry& entry : dictionary) byKey_.emplace_back(entry.key, entry.value);
    std::stable_sort(byKey_.begin(), byKey_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  plist::Value find(std::string_view key) const {
    auto at = std::lower_bound(byKey_.begin(), byKey_.end(), key,
                               [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
    return at != byKey_.end() && at->first == key ? at->second : plist::Value();
  }

 private:
  std::vector<std::pair<std::string_view, plist::Value>> byKey_;
};

// Whether two values are alike: of one kind, and texts byte for byte, numbers
// by value with NaN equal to NaN, dates to the whole second, data by bytes,
// arrays in order and dictionaries by key, deeply. Nesting may run deeper
// than the call stack: containers are walked on a stack of their own.
class ValueComparison {
 public:
  bool same(plist::Value a, plist::Value b) {
    // Most values of a track that did not change are stored alike.
    if (a.storedAlike(b)) return true;
    if (a.kind() != b.kind()) return false;
    if (!isContainer(a)) return sameScalar(a, b);
    pending_.clear();
    pending_.emplace_back(a, b);
    while (!pending_.empty()) {
      auto [x, y] = pending_.back();
      pending_.pop_back();
      if (x.kind() != y.kind()) return false;
      if (!isContainer(x)) {
        if (!sameScalar(x, y)) return false;
        continue;
      }
      if (x.count() != y.count()) return false;
      if (x.is(plist::Kind::Array)) {
        for (std::size_t i = 0; i < x.count(); ++i) pending_.emplace_back(x.objectAtIndex(i), y.objectAtIndex(i));
        continue;
      }
      // The entry at the same place first, as the two were most likely
      // written in one order.
      std::size_t at = 0;
      bool indexed = false;
      for (const plist::Value::Entry& entry : x) {
        plist::Value other = y.valueOfEntryAt(at);
        if (y.keyOfEntryAt(at++) != entry.key) {
          if (!indexed) others_.index(y);
          indexed = true;
          other = others_.find(entry.key);
        }
        if (other.isNothing()) return false;
        pending_.emplace_back(entry.value, other);
      }
    }
    return true;
  }

 private:
  static bool isContainer(plist::Value value) {
    return value.is(plist::Kind::Array) || value.is(plist::Kind::Dictionary);
  }
  static bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
  // Both of one kind, and no container.
  static bool sameScalar(plist::Value a, plist::Value b) {
    if (a.isNothing()) return true;
    switch (*a.kind()) {
      case plist::Kind::Text:
        return *a.text() == *b.text();
      case plist::Kind::Integer:
        return a.integer() == b.integer() && a.isUnsigned() == b.isUnsigned();
      case plist::Kind::Real:
        return sameNumber(a.real(), b.real());
      case plist::Kind::Date:
        return sameNumber(std::floor(a.date()), std::floor(b.date()));
      case plist::Kind::Boolean:
        return a.boolValue() == b.boolValue();
      case plist::Kind::Data:
        return a.data() == b.data();
      case plist::Kind::Array:
      case plist::Kind::Dictionary:
        break;
    }
    return false;
  }

  std::vector<std::pair<plist::Value, plist::Value>> pending_;
  ValuesByKey others_;
};

// The id of each key of `from` in `to`, 0 where `to` has none, found when
// first asked for: a library's document holds a key for each track, and its
// entries use a few dozen. The comparisons of several threads share it; one
// that finds an id another is finding stores the same.
class KeyIdsIn {
 public:
  KeyIdsIn(const plist::Document& from, const plist::Document& to) : from_(from), to_(to), ids_(from.keyIdCount()) {}
  std::uint32_t operator()(std::uint32_t id) const {
    if (id >= ids_.size()) return 0;
    std::uint32_t found = ids_[id].load(std::memory_order_relaxed);  // the id + 1, 0 until found
    if (found == 0) {
      found = to_.findKey(from_.keyText(id)) + 1;
      ids_[id].store(found, std::memory_order_relaxed);
    }
    return found - 1;
  }

 private:
  const plist::Document& from_;
  const plist::Document& to_;
  mutable std::vector<std::atomic<std::uint32_t>> ids_;
};

// What a track is matched by: its Persistent ID, else its Track ID, and the
// hash of that, found with it: the ID's bytes lie apart from the entry, and
// a table built on one thread would wait on each. Small, as a large library
// holds one for each track in both files.
struct TrackKey {
  const char* persistentID = nullptr;  // null for none
  std::uint32_t size = 0;
  std::int32_t trackID = 0;
  std::uint64_t hashed = 0;

  std::string_view text() const { return {persistentID, size}; }
  bool operator==(const TrackKey& other) const {
    if ((persistentID == nullptr) != (other.persistentID == nullptr)) return false;
    if (persistentID == nullptr) return trackID == other.trackID;
    // Mostly written in one case by one player.
    return text() == other.text() || equalsIgnoringCase(text(), other.text());
  }
  std::uint64_t hash() const {
    if (persistentID == nullptr) {
      char bytes[1 + sizeof trackID] = {'#'};
      std::memcpy(bytes + 1, &trackID, sizeof trackID);
      return plist::seededHash(std::string_view(bytes, sizeof bytes));
    }
    // Case folded: IDs alike but for case share one slot.
    char folded[64];
    std::string longer;
    char* to = folded;
    if (size > sizeof folded) {
      longer.resize(size);
      to = longer.data();
    }
    for (std::size_t i = 0; i < size; ++i) {
      char c = persistentID[i];
      to[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return plist::seededHash(std::string_view(to, size));
  }
};

TrackKey keyOf(const QXiTunesTrack& track, std::uint32_t persistentIDKey) {
  std::optional<std::string_view> id = track.loadedDictionary().objectForKeyId(persistentIDKey).text();
  // A document holds less than 4 GiB, so a text's length fits.
  TrackKey key =
      id ? TrackKey{id->data() != nullptr ? id->data() : "", static_cast<std::uint32_t>(id->size()), track.trackID()}
         : TrackKey{nullptr, 0, track.trackID()};
  key.hashed = key.hash();
  return key;
}

// The IDs of one file's tracks, each with its first track and whether
// another stands on it: open addressing under the keyed hash, so that no
// file can make its IDs share slots.
class TrackKeyTable {
 public:
  explicit TrackKeyTable(const std::vector<TrackKey>& keys) : keys_(keys), repeated_(keys.size()) {
    std::size_t size = 2;
    while (size < keys.size() * 2) size *= 2;
    slots_.resize(size);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::uint64_t hash = keys[i].hashed;
      Slot& slot = slots_[slotFor(keys[i], hash)];
      if (slot.track == 0) {
        slot = Slot{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(i + 1)};
        continue;
      }
      const std::uint32_t first = slot.firstTrack();
      if (!repeated_[first]) firstsRepeated_.push_back(first);
      slot.track |= Slot::kRepeated;
      repeated_[first] = repeated_[i] = true;
    }
  }

  // The first track of `key`'s ID and whether it is repeated, or nothing.
  struct Found {
    std::uint32_t track;
    bool repeated;
  };
  std::optional<Found> find(const TrackKey& key) const {
    const Slot& slot = slots_[slotFor(key, key.hashed)];
    if (slot.track == 0) return std::nullopt;
    return Found{slot.firstTrack(), (slot.track & Slot::kRepeated) != 0};
  }
  bool isRepeated(std::size_t track) const { return repeated_[track]; }
  // The first track of each repeated ID, in the order the IDs were found
  // repeated.
  const std::vector<std::uint32_t>& firstsRepeated() const { return firstsRepeated_; }

 private:
  struct Slot {
    static constexpr std::uint32_t kRepeated = 1u << 31;
    std::uint32_t hashTag = 0;  // the hash's high half: most probes end on it
    std::uint32_t track = 0;    // index + 1, 0 for an empty slot; kRepeated marks an ID on two tracks
    std::uint32_t firstTrack() const { return (track & ~kRepeated) - 1; }
  };
  // The slot of `key`'s ID, or the empty one it would take.
  std::size_t slotFor(const TrackKey& key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.track == 0 || (slot.hashTag == tag && keys_[slot.firstTrack()] == key)) return at;
    }
  }

  const std::vector<TrackKey>& keys_;
  std::vector<Slot> slots_;
  std::vector<bool> repeated_;  // by track
  std::vector<std::uint32_t> firstsRepeated_;
};

// Each track's entry lies anywhere in its document, and its Persistent ID
// elsewhere again: a large library's keys are found in slices at once.
std::vector<TrackKey> keysOf(const ComparedFile& file) {
  const std::uint32_t persistentIDKey = file.document.findKey(kPersistentID);
  std::vector<TrackKey> keys(file.tracks.size());
  forEachSlice(keys.size(), workSlices(keys.size()), [&](unsigned, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) keys[i] = keyOf(*file.tracks[i], persistentIDKey);
  });
  return keys;
}

// Tells of each repeated ID of a file once, in the order of their first
// tracks.
void tellRepeated(const std::vector<TrackKey>& keys, const TrackKeyTable& table, bool sinceFile,
                  const LibraryChanges::LeftOutVisitor& leftOut) {
  std::vector<std::uint32_t> firsts = table.firstsRepeated();
  std::sort(firsts.begin(), firsts.end());
  for (std::uint32_t first : firsts) {
    const TrackKey& key = keys[first];
    if (key.persistentID != nullptr) {
      leftOut(sinceFile, std::string(kPersistentID) + " " + std::string(key.text()));
    } else {
      leftOut(sinceFile, std::string(kTrackID) + " " + std::to_string(key.trackID));
    }
  }
}

}  // namespace

std::string_view changeName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Removed:
      return "removed";
    case ChangeKind::Added:
      return "added";
    case ChangeKind::Changed:
      break;
  }
  return "changed";
}

std::optional<std::int64_t> playCountIn(plist::Value entry, std::uint32_t playCountKey) {
  plist::Value count = entry.objectForKeyId(playCountKey);
  if (count.isNothing()) return 0;
  if (!count.is(plist::Kind::Integer)) return std::nullopt;
  return count.isUnsigned() ? std::numeric_limits<std::int64_t>::max() : count.integer();
}

// The comparison of two entries of one track, key by key.
class LibraryChanges::Comparer {
 public:
  Comparer(const ComparedFile& library, const ComparedFile& since, std::optional<std::vector<KeyName>> keys,
           PathRewrite rewrite)
      : library_(library.document), since_(since.document), rewrite_(std::move(rewrite)) {
    if (keys) {
      keys_ = std::move(*keys);
      for (const KeyName& key : keys_) {
        libraryKeys_.emplace_back(key, library.document);
        sinceKeys_.emplace_back(key, since.document);
      }
      return;
    }
    everyKey_ = true;
    libraryIDs_ = {library.document.findKey(kPersistentID), library.document.findKey(kTrackID)};
    sinceIDs_ = {since.document.findKey(kPersistentID), since.document.findKey(kTrackID)};
    toSince_ = std::make_shared<KeyIdsIn>(library.document, since.document);
    toLibrary_ = std::make_shared<KeyIdsIn>(since.document, library.document);
  }

  // Whether the entries of a track differ; with `changes`, each key that
  // differs is put there, else the first ends the comparison.
  bool differ(const QXiTunesTrack& after, const QXiTunesTrack& before, std::vector<KeyChange>* changes) {
    if (changes != nullptr) changes->clear();
    return everyKey_ ? differInEveryKey(after.loadedDictionary(), before.loadedDictionary(), changes)
                     : differInKeys(after, before, changes);
  }

 private:
  using IDs = std::pair<std::uint32_t, std::uint32_t>;
  static bool isID(std::uint32_t key, const IDs& ids) { return key != 0 && (key == ids.first || key == ids.second); }

  bool differInEveryKey(plist::Value after, plist::Value before, std::vector<KeyChange>* changes) {
    bool differ = false;
    std::size_t shared = 0;
    std::size_t at = 0;
    bool indexed = false;
    for (const plist::Value::Entry& entry : after) {
      const std::uint32_t key = entry.value.keyId();
      if (isID(key, libraryIDs_)) {
        ++at;
        continue;
      }
      // Both files are mostly written by one player, their keys in one
      // order: the entry at the same place is tried first.
      plist::Value old;
      if (const std::uint32_t sinceKey = (*toSince_)(key); sinceKey != 0) {
        old = before.valueOfEntryAt(at);
        if (old.keyId() != sinceKey) {
          if (!indexed) beforeKeys_.index(before);
          indexed = true;
          old = beforeKeys_.find(entry.key);
        }
      }
      ++at;
      shared += !old.isNothing();
      if (!old.isNothing() && values_.same(entry.value, old)) continue;
      differ = true;
      if (changes == nullptr) return true;
      changes->push_back(KeyChange{entry.key, EntryValue::of(old), EntryValue::of(entry.value)});
    }
    std::size_t sinceKeys = 0;
    for (const plist::Value::Entry& entry : before) sinceKeys += !isID(entry.value.keyId(), sinceIDs_);
    if (shared == sinceKeys) return differ;
    if (changes == nullptr) return true;
    afterKeys_.index(after);
    for (const plist::Value::Entry& entry : before) {
      const std::uint32_t key = entry.value.keyId();
      if (isID(key, sinceIDs_)) continue;
      const std::uint32_t libraryKey = (*toLibrary_)(key);
      if (libraryKey != 0 && !afterKeys_.find(entry.key).isNothing()) continue;
      changes->push_back(KeyChange{entry.key, EntryValue::of(entry.value), EntryValue()});
    }
    return true;
  }

  bool differInKeys(const QXiTunesTrack& after, const QXiTunesTrack& before, std::vector<KeyChange>* changes) {
    bool differ = false;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      std::optional<KeyChange> change = keyChange(i, after, before);
      if (!change) continue;
      differ = true;
      if (changes == nullptr) return true;
      changes->push_back(*change);
    }
    return differ;
  }

  // The change of compared key `i`, or nothing where both values are alike.
  std::optional<KeyChange> keyChange(std::size_t i, const QXiTunesTrack& after, const QXiTunesTrack& before) {
    const KeyName& name = keys_[i];
    if (name.kind == KeyName::Kind::Path) {
      const bool newPath = pathOf(after, afterPath_), oldPath = pathOf(before, beforePath_);
      if (newPath == oldPath && (!newPath || afterPath_ == beforePath_)) return std::nullopt;
      return KeyChange{name.text, oldPath ? EntryValue::text(beforePath_) : EntryValue(),
                       newPath ? EntryValue::text(afterPath_) : EntryValue()};
    }
    const plist::Value newValue = libraryKeys_[i].entryValueIn(after.loadedDictionary());
    const plist::Value oldValue = sinceKeys_[i].entryValueIn(before.loadedDictionary());
    if (name.kind == KeyName::Kind::Stars) {
      std::optional<std::int64_t> newStars = starsOf(newValue), oldStars = starsOf(oldValue);
      if (newStars == oldStars) return std::nullopt;
      auto stars = [](std::optional<std::int64_t> count) {
        return count ? EntryValue::number(ExactNumber::integer(*count)) : EntryValue();
      };
      return KeyChange{name.text, stars(oldStars), stars(newStars)};
    }
    if (values_.same(newValue, oldValue)) return std::nullopt;
    // The key as an entry writes it, which a bare key need not.
    std::string_view key = name.text;
    if (!newValue.isNothing()) {
      key = library_.keyText(newValue.keyId());
    } else if (!oldValue.isNothing()) {
      key = since_.keyText(oldValue.keyId());
    }
    return KeyChange{key, EntryValue::of(oldValue), EntryValue::of(newValue)};
  }

  // The path of `track` as `path` shows it, into `path`; false where it has none.
  bool pathOf(const QXiTunesTrack& track, std::string& path) {
    return readTrackPath(track, &rewrite_, path) != TrackPath::None;
  }

  const plist::Document& library_;
  const plist::Document& since_;
  bool everyKey_ = false;
  // Every key: the ids of the two IDs in each file, and each file's key ids
  // in the other.
  IDs libraryIDs_, sinceIDs_;
  std::shared_ptr<const KeyIdsIn> toSince_, toLibrary_;
  // The keys given, found in each file.
  std::vector<KeyName> keys_;
  std::vector<EntryKey> libraryKeys_, sinceKeys_;
  PathRewrite rewrite_;
  std::string afterPath_, beforePath_;
  ValueComparison values_;
  ValuesByKey beforeKeys_, afterKeys_;
};

LibraryChanges::LibraryChanges(ComparedFile library, ComparedFile since, std::optional<std::vector<KeyName>> keys,
                               PathRewrite rewrite, const LeftOutVisitor& leftOut)
    : library_(library),
      since_(since),
      libraryPlayCount_(library.document.findKey("Play Count")),
      sincePlayCount_(since.document.findKey("Play Count")),
      comparer_(std::make_unique<Comparer>(library, since, std::move(keys), std::move(rewrite))) {
  const std::vector<TrackKey> libraryKeys = keysOf(library);
  const std::vector<TrackKey> sinceKeys = keysOf(since);
  std::optional<TrackKeyTable> libraryTable, sinceTable;
  forEachSlice(2, libraryKeys.size() + sinceKeys.size() >= 8192 ? 2 : 1,
               [&](unsigned, std::size_t first, std::size_t last) {
                 for (std::size_t table = first; table < last; ++table) {
                   table == 0 ? libraryTable.emplace(libraryKeys) : sinceTable.emplace(sinceKeys);
                 }
               });
  tellRepeated(libraryKeys, *libraryTable, false, leftOut);
  tellRepeated(sinceKeys, *sinceTable, true, leftOut);

  // In slices at once, each with a comparer of its own; each slice's tracks
  // keep their order, and the slices theirs.
  struct Found {
    std::vector<TrackChange> removed, added, changed;
  };
  const std::size_t count = std::max(libraryKeys.size(), sinceKeys.size());
  std::vector<Found> slices(workSlices(count));
  forEachSlice(count, static_cast<unsigned>(slices.size()), [&](unsigned slice, std::size_t first, std::size_t last) {
    Found& found = slices[slice];
    for (std::size_t i = first; i < std::min(last, sinceKeys.size()); ++i) {
      if (!sinceTable->isRepeated(i) && !libraryTable->find(sinceKeys[i])) {
        found.removed.push_back({ChangeKind::Removed, static_cast<std::uint32_t>(i), 0});
      }
    }
    Comparer comparer(*comparer_);
    for (std::size_t i = first; i < std::min(last, libraryKeys.size()); ++i) {
      if (libraryTable->isRepeated(i)) continue;
      const auto index = static_cast<std::uint32_t>(i);
      std::optional<TrackKeyTable::Found> before = sinceTable->find(libraryKeys[i]);
      if (!before) {
        found.added.push_back({ChangeKind::Added, index, 0});
      } else if (!before->repeated && comparer.differ(*library.tracks[i], *since.tracks[before->track], nullptr)) {
        found.changed.push_back({ChangeKind::Changed, index, before->track});
      }
    }
  });
  for (auto part : {&Found::removed, &Found::added, &Found::changed}) {
    for (const Found& found : slices) changes_.insert(changes_.end(), (found.*part).begin(), (found.*part).end());
  }
}

LibraryChanges::~LibraryChanges() = default;

LibraryChanges::KeyChangeReader::KeyChangeReader(const LibraryChanges& changes)
    : changes_(changes), comparer_(std::make_unique<Comparer>(*changes.comparer_)) {}

LibraryChanges::KeyChangeReader::~KeyChangeReader() = default;

const std::vector<KeyChange>& LibraryChanges::KeyChangeReader::of(const TrackChange& change) {
  keys_.clear();
  if (change.kind == ChangeKind::Changed) {
    comparer_->differ(*changes_.library_.tracks[change.track], *changes_.since_.tracks[change.before], &keys_);
  }
  return keys_;
}

std::int64_t LibraryChanges::playsOf(const TrackChange& change) const {
  if (change.kind == ChangeKind::Removed) return 0;
  const std::int64_t now =
      playCountIn(library_.tracks[change.track]->loadedDictionary(), libraryPlayCount_).value_or(0);
  if (change.kind == ChangeKind::Added) return now;
  const std::int64_t before =
      playCountIn(since_.tracks[change.before]->loadedDictionary(), sincePlayCount_).value_or(0);
  if (now < before) return now;
  std::int64_t grown = 0;
  return __builtin_sub_overflow(now, before, &grown) ? std::numeric_limits<std::int64_t>::max() : grown;
}
