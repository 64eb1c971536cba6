#include "analysis/entry_groups.h"

#include <bit>
#include <cstring>
#include <functional>

#include "platform/seeded_hash.h"
#include "query/folded_text.h"
#include "query/sort_keys.h"

std::variant<std::vector<KeyName>, std::string> parseGroupKeys(std::string_view text) {
  auto parsed = SortKeys::parse(text, SortKeys::Directions::None);
  if (auto* error = std::get_if<std::string>(&parsed)) return std::move(*error);
  std::vector<KeyName> keys;
  for (const SortKeys::Key& key : std::get<SortKeys>(parsed).keys()) keys.push_back(key.name);
  return keys;
}

namespace {

// Appends the 8 bytes of `bits`.
void appendBits(std::string& bytes, std::uint64_t bits) {
  char raw[sizeof bits];
  std::memcpy(raw, &bits, sizeof bits);
  bytes.append(raw, sizeof bits);
}

// A text length-prefixed, so that no two lists of values run together alike.
void appendText(std::string& bytes, std::string_view text) {
  appendBits(bytes, text.size());
  bytes += text;
}

// A number as bytes that equal numbers share whatever their kind: 1999 and
// 1999.0 alike, and every NaN.
void appendNumber(std::string& bytes, const ExactNumber& number) {
  if (number.isNaN()) {
    bytes += 'N';
    return;
  }
  if (std::optional<std::int64_t> whole = number.wholeValue()) {
    bytes += 'I';
    appendBits(bytes, static_cast<std::uint64_t>(*whole));
    return;
  }
  // Past the signed range an unsigned integer and a whole real of the same
  // value must meet: the integer is found by its exact order, in at most 64
  // steps, for these rare values only.
  const double approximate = number.approximate();
  if (approximate >= 0x1p63 && approximate <= 0x1p64) {
    std::uint64_t low = std::uint64_t{1} << 63, high = UINT64_MAX;
    while (low < high) {
      std::uint64_t middle = low + (high - low) / 2;
      if (ExactNumber::unsignedInteger(middle) < number) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (ExactNumber::unsignedInteger(low) == number) {
      bytes += 'U';
      appendBits(bytes, low);
      return;
    }
  }
  bytes += 'R';
  appendBits(bytes, std::bit_cast<std::uint64_t>(approximate));
}

// Groups by the hash of their identity, each found again by its first
// entry: the table holds no bytes of its own and 8 per slot, as there may be
// a group for nearly every entry. The hash is keyed, so that no file can make
// its values share a run of slots.
class GroupTable {
 public:
  // The group that `sameAs` (given a group) finds among those of `hash`,
  // or nothing.
  template <typename SameAs>
  std::optional<std::uint32_t> find(std::size_t hash, SameAs sameAs) const {
    const std::uint32_t key = shortHash(hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = key & mask; slots_[at].group != kEmpty; at = (at + 1) & mask) {
      if (slots_[at].hash == key && sameAs(slots_[at].group)) return slots_[at].group;
    }
    return std::nullopt;
  }
  void add(std::size_t hash, std::uint32_t group) {
    if (4 * (count_ + 1) > 3 * slots_.size()) grow();
    place(slots_, Slot{shortHash(hash), group});
    ++count_;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t group = kEmpty;
  };
  static std::uint32_t shortHash(std::size_t hash) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) ^ (static_cast<std::uint64_t>(hash) >> 32));
  }
  static void place(std::vector<Slot>& slots, Slot slot) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = slot.hash & mask;
    while (slots[at].group != kEmpty) at = (at + 1) & mask;
    slots[at] = slot;
  }
  void grow() {
    std::vector<Slot> grown(2 * slots_.size());
    for (const Slot& slot : slots_) {
      if (slot.group != kEmpty) place(grown, slot);
    }
    slots_.swap(grown);
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::size_t count_ = 0;
};

// The values of one entry under the keys, its paths kept: a path is valid
// only until the next is asked for.
class EntryValues {
 public:
  explicit EntryValues(std::size_t keys) : values_(keys), paths_(keys) {}
  const std::vector<EntryValue>& of(const std::vector<EntryKey>& keys, QueriedEntries& entries, std::size_t place) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      values_[k] = keys[k].valueIn(entries, place);
      if (values_[k].kind() == EntryValue::Kind::Text && !values_[k].isDocumentValue()) {
        paths_[k].assign(values_[k].text());
        values_[k] = EntryValue::text(paths_[k]);
      }
    }
    return values_;
  }

 private:
  std::vector<EntryValue> values_;
  std::vector<std::string> paths_;
};

// The values as the file spells them: entries repeat their spellings, and
// each is folded only the first time.
void appendSpelling(std::string& identity, const EntryValue& value, std::string& scratch, plist::JsonWriter& json) {
  identity += static_cast<char>(value.kind());
  switch (value.kind()) {
    case EntryValue::Kind::Absent:
      break;
    case EntryValue::Kind::Number:
      appendNumber(identity, value.number());
      break;
    case EntryValue::Kind::Text:
      appendText(identity, value.text());
      break;
    case EntryValue::Kind::Boolean:
      identity += static_cast<char>(value.boolean());
      break;
    case EntryValue::Kind::Date:
    case EntryValue::Kind::Other:
      scratch.clear();
      value.appendText(scratch, json);
      appendText(identity, scratch);
      break;
  }
}

// Texts folded lately, by a hash of their bytes: entries repeat their
// artists, albums and genres, and each such text is folded about once, in
// a space that does not grow with the library. One place per hash and no
// probing: a collision costs one more folding, so the hash needs no key.
class RecentFolds {
 public:
  // Appends `text` folded.
  void append(std::string& out, std::string_view text) {
    Slot& slot = slots_[std::hash<std::string_view>{}(text) % slots_.size()];
    if (!slot.folded || slot.text != text) {
      slot.text = text;
      slot.folded.emplace();
      folder_.append(*slot.folded, text);
    }
    out += *slot.folded;
  }

 private:
  struct Slot {
    std::string text;
    std::optional<std::string> folded;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(4096);
  TextFolder folder_;
};

// The values as groups tell them apart: texts folded, other kinds as spelt.
void appendGrouping(std::string& identity, const EntryValue& value, std::string& scratch, RecentFolds& folds,
                    plist::JsonWriter& json) {
  if (value.kind() == EntryValue::Kind::Text) {
    identity += static_cast<char>(value.kind());
    scratch.clear();
    folds.append(scratch, value.text());
    appendText(identity, scratch);
  } else {
    appendSpelling(identity, value, scratch, json);
  }
}

// One line of a cell: tab, CR and LF would break the table's rows.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

EntryGroups::EntryGroups(const std::vector<KeyName>& keys, const std::vector<std::size_t>& places,
                         const plist::Document& document, QueriedEntries& entries) {
  std::vector<EntryKey> found;
  for (const KeyName& key : keys) found.emplace_back(key, document);
  plist::JsonWriter json(plist::JsonDialect::Plain);
  RecentFolds folds;
  GroupTable groups;
  std::string scratch, spelling, grouping, otherSpelling, otherGrouping;
  EntryValues current(found.size()), other(found.size());
  auto spell = [&](std::string& out, const std::vector<EntryValue>& values) {
    out.clear();
    for (const EntryValue& value : values) appendSpelling(out, value, scratch, json);
  };
  auto fold = [&](std::string& out, const std::vector<EntryValue>& values) {
    out.clear();
    for (const EntryValue& value : values) appendGrouping(out, value, scratch, folds, json);
  };
  // The previous entry's spelling and group: a library lists an album's
  // tracks one after another, and an entry spelt as the one before joins its
  // group without folding, hashing, or reading a first entry far off in
  // memory (see docs/performance.md).
  std::string previousSpelling;
  std::optional<std::uint32_t> previousGroup;
  groupOf_.reserve(places.size());
  for (std::size_t place : places) {
    const std::vector<EntryValue>& values = current.of(found, entries, place);
    spell(spelling, values);
    if (previousGroup && spelling == previousSpelling) {
      groupOf_.push_back(*previousGroup);
      continue;
    }
    fold(grouping, values);
    const std::size_t hash = plist::seededHash(grouping);
    // The same as a group's first entry: most often spelt alike, which
    // spares folding that entry's texts again.
    auto sameAs = [&](std::uint32_t candidate) {
      const std::vector<EntryValue>& first = other.of(found, entries, firstPlaces_[candidate]);
      spell(otherSpelling, first);
      if (otherSpelling == spelling) return true;
      fold(otherGrouping, first);
      return otherGrouping == grouping;
    };
    std::optional<std::uint32_t> group = groups.find(hash, sameAs);
    if (!group) {
      group = static_cast<std::uint32_t>(firstPlaces_.size());
      groups.add(hash, *group);
      firstPlaces_.push_back(place);
    }
    groupOf_.push_back(*group);
    previousGroup = group;
    previousSpelling.swap(spelling);
  }
}

GroupCells::GroupCells(const std::vector<KeyName>& keys, const plist::Document& document, Form form) : form_(form) {
  for (const KeyName& key : keys) keys_.emplace_back(key, document);
}

std::vector<std::optional<std::string>> GroupCells::cellsOf(QueriedEntries& entries, std::size_t place) {
  std::vector<std::optional<std::string>> cells(keys_.size());
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    // Each cell made while its value lasts: a path is replaced by the next.
    EntryValue value = keys_[k].valueIn(entries, place);
    if (form_ == Form::Json) {
      value.appendJson(cells[k].emplace(), json_);
    } else if (value.kind() != EntryValue::Kind::Absent) {
      std::string text;
      value.appendText(text, json_);
      cells[k] = oneLine(std::move(text));
    }
  }
  return cells;
}
