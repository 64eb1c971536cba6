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

void appendLength(std::string& out, std::size_t length) {
  auto size = static_cast<std::uint32_t>(length);
  char bytes[sizeof size];
  std::memcpy(bytes, &size, sizeof size);
  out.append(bytes, sizeof size);
}

// Appends what sets `value` apart from values of other groups. Texts are
// length-prefixed, so that no two lists of them run together alike.
void appendIdentity(std::string& bytes, std::vector<ExactNumber>& numbers, const EntryValue& value,
                    std::string& scratch, plist::JsonWriter& json) {
  bytes += static_cast<char>(value.kind());
  scratch.clear();
  switch (value.kind()) {
    case EntryValue::Kind::Absent:
      return;
    case EntryValue::Kind::Number:
      numbers.push_back(value.number());
      return;
    case EntryValue::Kind::Text:
      appendFoldedText(scratch, value.text());
      break;
    case EntryValue::Kind::Date:
    case EntryValue::Kind::Boolean:
    case EntryValue::Kind::Other:
      value.appendText(scratch, json);
      break;
  }
  appendLength(bytes, scratch.size());
  bytes += scratch;
}

// One line of a cell: tab, CR and LF would break the table's rows.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

bool EntryGroups::Identity::operator==(const Identity& other) const {
  if (bytes != other.bytes || numbers.size() != other.numbers.size()) return false;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Every NaN is one value here: a group of its own, not one per track.
    bool nan = numbers[i].isNaN();
    if (nan != other.numbers[i].isNaN()) return false;
    if (!nan && !(numbers[i] == other.numbers[i])) return false;
  }
  return true;
}

std::size_t EntryGroups::hashOf(const Identity& identity) {
  std::size_t hash = std::hash<std::string>{}(identity.bytes);
  for (const ExactNumber& number : identity.numbers) {
    // Equal numbers have the same nearest double; -0.0 + 0.0 is 0.0.
    double approximate = number.isNaN() ? 0.5 : number.approximate() + 0.0;
    hash = hash * 31 + std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(approximate));
  }
  return hash;
}

EntryGroups::EntryGroups(const std::vector<KeyName>& keys, const std::vector<std::size_t>& places,
                         const plist::Document& document, QueriedEntries& entries) {
  std::vector<EntryKey> found;
  for (const KeyName& key : keys) found.emplace_back(key, document);
  plist::JsonWriter json(plist::JsonForm::Plain);
  std::string scratch;
  std::vector<Identity> identities;
  // Groups by the hash of their identity; groups of one hash are chained.
  std::unordered_map<std::size_t, std::uint32_t> firstWithHash;
  std::vector<std::uint32_t> nextWithHash;
  constexpr std::uint32_t kNone = UINT32_MAX;
  groupOf_.reserve(places.size());
  Identity identity;
  std::vector<EntryValue> values(found.size());
  // A path is valid only until the next is asked for: kept here for the
  // cells of a new group.
  std::vector<std::string> paths(found.size());
  for (std::size_t place : places) {
    identity.bytes.clear();
    identity.numbers.clear();
    for (std::size_t k = 0; k < found.size(); ++k) {
      values[k] = found[k].valueIn(entries, place);
      if (values[k].kind() == EntryValue::Kind::Text && !values[k].isDocumentValue()) {
        paths[k].assign(values[k].text());
        values[k] = EntryValue::text(paths[k]);
      }
      appendIdentity(identity.bytes, identity.numbers, values[k], scratch, json);
    }
    std::size_t hash = hashOf(identity);
    auto head = firstWithHash.try_emplace(hash, kNone).first;
    std::uint32_t group = head->second;
    while (group != kNone && !(identities[group] == identity)) group = nextWithHash[group];
    if (group == kNone) {
      group = static_cast<std::uint32_t>(cells_.size());
      nextWithHash.push_back(head->second);
      head->second = group;
      std::vector<Cell>& cells = cells_.emplace_back(found.size());
      for (std::size_t k = 0; k < found.size(); ++k) {
        if (values[k].kind() != EntryValue::Kind::Absent) {
          std::string text;
          values[k].appendText(text, json);
          cells[k].text = oneLine(std::move(text));
        }
        values[k].appendJson(cells[k].json, json);
      }
      identities.push_back(identity);
    }
    groupOf_.push_back(group);
  }
}
