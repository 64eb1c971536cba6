#include "query/query_key.h"

#include <algorithm>

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `key` equals `bare`, a bare key's text lowered and without spaces,
// with ASCII case and spaces ignored.
bool matchesBareForm(std::string_view key, std::string_view bare) {
  std::size_t at = 0;
  for (char c : key) {
    if (c == ' ') continue;
    if (at == bare.size() || asciiLower(c) != bare[at]) return false;
    ++at;
  }
  return at == bare.size();
}

std::string bareForm(std::string_view written) {
  std::string form;
  for (char c : written) {
    if (c != ' ') form += asciiLower(c);
  }
  return form;
}

}  // namespace

bool isBareKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool isReservedWord(std::string_view word) {
  return equalsIgnoringCase(word, "and") || equalsIgnoringCase(word, "or") || equalsIgnoringCase(word, "not");
}

KeyName KeyName::bare(std::string_view written) {
  std::string form = bareForm(written);
  Kind kind = form == "path" ? Kind::Path : form == "stars" ? Kind::Stars : Kind::Bare;
  return KeyName{kind, std::string(written)};
}

std::optional<std::string> readQuotedText(std::string_view text, std::size_t& at) {
  std::string result;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      at = i + 1;
      return result;
    }
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
    result += text[i];
  }
  return std::nullopt;
}

EntryKey::EntryKey(const KeyName& name, const plist::Document& document) : kind_(name.kind) {
  switch (kind_) {
    case KeyName::Kind::Quoted:
      if (std::uint32_t id = document.findKey(name.text)) ids_.push_back(id);
      break;
    case KeyName::Kind::Stars:
      if (std::uint32_t id = document.findKey("Rating")) ids_.push_back(id);
      break;
    case KeyName::Kind::Bare: {
      std::string form = bareForm(name.text);
      for (std::uint32_t id = 1; id < document.keyIdCount(); ++id) {
        // Spaces are dropped from the key only: a shorter key cannot match,
        // and its text, elsewhere in memory, need not be read.
        std::string_view text = document.keyText(id);
        if (text.size() >= form.size() && matchesBareForm(text, form)) ids_.push_back(id);
      }
      break;
    }
    case KeyName::Kind::Path:
      break;
  }
}

EntryValue EntryKey::valueIn(QueriedEntries& entries, std::size_t place) const {
  if (kind_ == KeyName::Kind::Path) {
    std::optional<std::string_view> path = entries.path(place);
    return path ? EntryValue::text(*path) : EntryValue();
  }
  if (ids_.empty()) return EntryValue();
  // The entry's first key among those named: entries are short, and a key
  // names one or two ids.
  for (const plist::Value::Entry& entry : entries.dictionary(place)) {
    std::uint32_t id = entry.value.keyId();
    if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) continue;
    if (kind_ != KeyName::Kind::Stars) return EntryValue::of(entry.value);
    std::optional<std::int64_t> stars = starsOf(entry.value);
    return stars ? EntryValue::number(ExactNumber::integer(*stars)) : EntryValue();
  }
  return EntryValue();
}

std::optional<std::int64_t> starsOf(plist::Value rating) {
  if (!rating.is(plist::Kind::Integer) || rating.isUnsigned()) return std::nullopt;
  std::int64_t value = rating.integer();
  if (value < 0 || value > 100) return std::nullopt;
  return value / 20;
}
