#include "entry_groups.h"

#include <bit>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "folded_text.h"
#include "sort_keys.h"

std::variant<std::vector<KeyName>, std::string> parseGroupKeys(std::string_view text) {
  auto parsed = SortKeys::parse(text, SortKeys::Directions::None);
  if (auto* error = std::get_if<std::string>(&parsed)) return std::move(*error);
  std::vector<KeyName> keys;
  for (const SortKeys::Key& key : std::get<SortKeys>(parsed).keys()) keys.push_back(key.name);
  return keys;
}

namespace {

// What a list of values is told apart by: the kind and the bytes of each in
// `bytes`, each text length-prefixed so that no two lists run together alike;
// the numbers beside, compared by value.
struct Identity {
  std::string bytes;
  std::vector<ExactNumber> numbers;

  void clear() {
    bytes.clear();
    numbers.clear();
  }
  void appendText(std::string_view text) {
    auto size = static_cast<std::uint32_t>(text.size());
    char length[sizeof size];
    std::memcpy(length, &size, sizeof size);
    bytes.append(length, sizeof size);
    bytes += text;
  }
  bool operator==(const Identity& other) const {
    if (bytes != other.bytes || numbers.size() != other.numbers.size()) return false;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      // Every NaN is one value here: a group of its own, not one per track.
      bool nan = numbers[i].isNaN();
      if (nan != other.numbers[i].isNaN()) return false;
      if (!nan && !(numbers[i] == other.numbers[i])) return false;
    }
    return true;
  }
};

struct IdentityHash {
  std::size_t operator()(const Identity& identity) const {
    std::size_t hash = std::hash<std::string>{}(identity.bytes);
    for (const ExactNumber& number : identity.numbers) {
      // Equal numbers have the same nearest double; -0.0 + 0.0 is 0.0.
      double approximate = number.isNaN() ? 0.5 : number.approximate() + 0.0;
      hash = hash * 31 + std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(approximate));
    }
    return hash;
  }
};

using IdentityTable = std::unordered_map<Identity, std::uint32_t, IdentityHash>;

// The values as the file spells them: entries repeat their spellings, and
// each is folded only the first time.
void appendSpelling(Identity& identity, const EntryValue& value, std::string& scratch, plist::JsonWriter& json) {
  identity.bytes += static_cast<char>(value.kind());
  switch (value.kind()) {
    case EntryValue::Kind::Absent:
      break;
    case EntryValue::Kind::Number:
      identity.numbers.push_back(value.number());
      break;
    case EntryValue::Kind::Text:
      identity.appendText(value.text());
      break;
    case EntryValue::Kind::Boolean:
      identity.bytes += static_cast<char>(value.boolean());
      break;
    case EntryValue::Kind::Date:
    case EntryValue::Kind::Other:
      scratch.clear();
      value.appendText(scratch, json);
      identity.appendText(scratch);
      break;
  }
}

// The values as groups tell them apart: texts folded, other kinds but
// numbers by their text.
void appendGrouping(Identity& identity, const EntryValue& value, std::string& scratch, TextFolder& folder,
                    plist::JsonWriter& json) {
  if (value.kind() == EntryValue::Kind::Text) {
    identity.bytes += static_cast<char>(value.kind());
    scratch.clear();
    folder.append(scratch, value.text());
    identity.appendText(scratch);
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
  std::string scratch;
  TextFolder folder;
  IdentityTable spellings, groups;
  Identity spelling, grouping;
  std::vector<EntryValue> values(found.size());
  // A path is valid only until the next is asked for: kept here for the
  // cells of a new group.
  std::vector<std::string> paths(found.size());
  groupOf_.reserve(places.size());
  for (std::size_t place : places) {
    spelling.clear();
    for (std::size_t k = 0; k < found.size(); ++k) {
      values[k] = found[k].valueIn(entries, place);
      if (values[k].kind() == EntryValue::Kind::Text && !values[k].isDocumentValue()) {
        paths[k].assign(values[k].text());
        values[k] = EntryValue::text(paths[k]);
      }
      appendSpelling(spelling, values[k], scratch, json);
    }
    auto spelled = spellings.find(spelling);
    if (spelled != spellings.end()) {
      groupOf_.push_back(spelled->second);
      continue;
    }
    grouping.clear();
    for (const EntryValue& value : values) appendGrouping(grouping, value, scratch, folder, json);
    auto [group, isNew] = groups.try_emplace(grouping, static_cast<std::uint32_t>(cells_.size()));
    if (isNew) {
      std::vector<Cell>& cells = cells_.emplace_back(found.size());
      for (std::size_t k = 0; k < found.size(); ++k) {
        if (values[k].kind() != EntryValue::Kind::Absent) {
          std::string text;
          values[k].appendText(text, json);
          cells[k].text = oneLine(std::move(text));
        }
        values[k].appendJson(cells[k].json, json);
      }
    }
    spellings.emplace(spelling, group->second);
    groupOf_.push_back(group->second);
  }
}
