#include "analysis/entry_groups.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "analysis/groups_in_order.h"
#include "platform/parallel_slices.h"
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
  explicit RecentFolds(std::size_t slots) : slots_(slots) {}
  // Appends `text` folded.
  void append(std::string& out, std::string_view text) {
    // ASCII folds a byte at a time, for less than finding it here costs.
    if (isAscii(text)) {
      folder_.append(out, text);
      return;
    }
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
  std::vector<Slot> slots_;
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

// An entry's identity among groups: the values of the keys, spelt or folded.
class EntryIdentity {
 public:
  EntryIdentity(const std::vector<EntryKey>& keys, const std::vector<std::size_t>& places, QueriedEntries& entries,
                std::size_t recentFolds)
      : keys_(keys), places_(places), entries_(entries), values_(keys.size()), folds_(recentFolds) {}
  // One kind: the values of all the keys.
  bool spell(std::size_t, std::size_t item, std::string& out) {
    last_ = &values_.of(keys_, entries_, places_[item]);
    for (const EntryValue& value : *last_) appendSpelling(out, value, scratch_, json_);
    return true;
  }
  void fold(std::size_t, std::string& out) {
    for (const EntryValue& value : *last_) appendGrouping(out, value, scratch_, folds_, json_);
  }

 private:
  const std::vector<EntryKey>& keys_;
  const std::vector<std::size_t>& places_;
  QueriedEntries& entries_;
  EntryValues values_;
  const std::vector<EntryValue>* last_ = nullptr;
  std::string scratch_;
  RecentFolds folds_;
  plist::JsonWriter json_{plist::JsonDialect::Plain};
};

}  // namespace

EntryGroups::EntryGroups(const std::vector<KeyName>& keys, const std::vector<std::size_t>& places,
                         const plist::Document& document, QueriedEntries& entries) {
  std::vector<EntryKey> found;
  for (const KeyName& key : keys) found.emplace_back(key, document);
  const unsigned slices = readOnOneThread(keys) ? 1 : workSlices(places.size());
  // 4,096 texts folded lately in all, shared out among the slices, each a
  // run of the entries: as many for each would hold a slice's texts many
  // times over where they hardly repeat.
  const std::size_t recentFolds = std::max<std::size_t>(512, 4096 / slices);
  GroupsInOrder groups = std::move(groupInOrder(places.size(), slices, 1, [&] {
                                     return EntryIdentity(found, places, entries, recentFolds);
                                   }).front());
  groupOf_ = std::move(groups.groupOf);
  firstPlaces_.reserve(groups.firstItems.size());
  for (std::size_t item : groups.firstItems) firstPlaces_.push_back(places[item]);
}

GroupCells::GroupCells(const std::vector<KeyName>& keys, const plist::Document& document, Form form) : form_(form) {
  for (const KeyName& key : keys) keys_.emplace_back(key, document);
}

bool GroupCells::appendCell(QueriedEntries& entries, std::size_t place, std::size_t k, std::string& out) {
  // Each cell made while its value lasts: a path is replaced by the next.
  return appendCellOf(keys_[k].valueIn(entries, place), out);
}

std::optional<std::string_view> GroupCells::cell(QueriedEntries& entries, std::size_t place, std::size_t k,
                                                 std::string& scratch) {
  const EntryValue value = keys_[k].valueIn(entries, place);
  // Most cells are texts of the document as they stand: a view of them
  // spares a copy for each group, of which there may be one per track.
  if (form_ == Form::Text && value.kind() == EntryValue::Kind::Text && value.isDocumentValue() &&
      value.text().find_first_of("\t\r\n") == std::string_view::npos) {
    return value.text();
  }
  scratch.clear();
  if (!appendCellOf(value, scratch)) return std::nullopt;
  return scratch;
}

bool GroupCells::appendCellOf(const EntryValue& value, std::string& out) {
  if (form_ == Form::Json) {
    value.appendJson(out, json_);
    return true;
  }
  if (value.kind() == EntryValue::Kind::Absent) return false;
  const std::size_t start = out.size();
  value.appendText(out, json_);
  // One line: tab, CR and LF would break the table's rows.
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
  }
  return true;
}
