#include "query/sort_keys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>

#include "query/folded_text.h"

namespace {

// `word` in double quotes, for a message.
std::string inQuotes(std::string_view word) {
  std::string quoted(1, '"');
  quoted += word;
  quoted += '"';
  return quoted;
}

// The distinct values one key gives the entries, and each entry's rank among
// them. One serves every key in turn, its memory kept from key to key.
class KeyRanks {
 public:
  // Sets ranks[i] to the rank of places[i]'s value: equal values share a
  // rank, ranks follow the key's order (reversed where `descending`), and an
  // entry without the key has the last rank either way. Returns the number
  // of ranks. The entries are read in the places' own order, the order they
  // lie in.
  std::uint32_t read(const KeyName& name, bool descending, const std::vector<std::size_t>& places,
                     const plist::Document& document, QueriedEntries& entries, std::vector<std::uint32_t>& ranks) {
    EntryKey key(name, document);
    values_.clear();
    texts_.clear();
    buffer_.clear();
    std::fill(recent_.begin(), recent_.end(), 0u);
    ranks.resize(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) ranks[i] = valueOf(key.valueIn(entries, places[i]));
    const std::uint32_t count = rankValues();
    for (std::uint32_t& rank : ranks) {
      if (rank == kMissing) {
        rank = count;
      } else {
        rank = descending ? count - 1 - values_[rank].rank : values_[rank].rank;
      }
    }
    return count + 1;
  }

 private:
  static constexpr std::uint32_t kMissing = UINT32_MAX;

  // A value as its order compares it: 16 bytes, up to one per entry.
  struct Value {
    // Kinds in their order.
    enum class Kind : std::uint8_t { Number, Date, Text, Boolean, Other };

    // A number's bits, a date's double, or a text's record.
    std::uint64_t word = 0;
    std::uint32_t rank = 0;  // its place among the distinct values
    Kind kind = Kind::Other;
    std::uint8_t numberForm = 0;
    bool boolean = false;
  };
  static_assert(sizeof(Value) == 16);

  // A text's bytes: its own, in the document or (a path) in the buffer, and
  // its folded form in the buffer.
  struct TextRecord {
    std::size_t raw;  // a pointer into the document, or an offset in the buffer
    std::uint32_t rawSize;
    std::uint32_t foldedOffset;
    std::uint32_t foldedSize;
    bool rawInBuffer;
  };

  // The value of `entry`'s key as a record of values_, kMissing without one.
  std::uint32_t valueOf(const EntryValue& entry) {
    Value value;
    switch (entry.kind()) {
      case EntryValue::Kind::Absent:
        return kMissing;
      case EntryValue::Kind::Number:
        value.kind = Value::Kind::Number;
        value.word = entry.number().packedBits();
        value.numberForm = entry.number().packedForm();
        break;
      case EntryValue::Kind::Date:
        value.kind = Value::Kind::Date;
        value.word = std::bit_cast<std::uint64_t>(entry.date());
        break;
      case EntryValue::Kind::Text:
        return textValueOf(entry.text(), entry.isDocumentValue());
      case EntryValue::Kind::Boolean:
        value.kind = Value::Kind::Boolean;
        value.boolean = entry.boolean();
        break;
      case EntryValue::Kind::Other:
        break;
    }
    std::uint32_t& recent = recent_[hashOf(value) % recent_.size()];
    if (recent != 0 && sameScalar(values_[recent - 1], value)) return recent - 1;
    values_.push_back(value);
    recent = static_cast<std::uint32_t>(values_.size());
    return recent - 1;
  }

  // The value of `text`: the one of the same text met lately where it is
  // `lasting`, a document's text, else a new one.
  std::uint32_t textValueOf(std::string_view text, bool lasting) {
    std::uint32_t* recent = lasting ? &recent_[std::hash<std::string_view>()(text) % recent_.size()] : nullptr;
    if (recent != nullptr && *recent != 0) {
      const Value& met = values_[*recent - 1];
      if (met.kind == Value::Kind::Text && raw(texts_[met.word]) == text) return *recent - 1;
    }
    TextRecord record{0, static_cast<std::uint32_t>(text.size()), 0, 0, !lasting};
    // A path is decoded into a buffer of the entries, valid only until the
    // next: it is kept here.
    if (record.rawInBuffer) {
      record.raw = buffer_.size();
      buffer_ += text;
    } else {
      record.raw = reinterpret_cast<std::size_t>(text.data());
    }
    record.foldedOffset = static_cast<std::uint32_t>(buffer_.size());
    folder_.append(buffer_, text);
    record.foldedSize = static_cast<std::uint32_t>(buffer_.size() - record.foldedOffset);
    texts_.push_back(record);
    Value value;
    value.kind = Value::Kind::Text;
    value.word = texts_.size() - 1;
    values_.push_back(value);
    if (recent != nullptr) *recent = static_cast<std::uint32_t>(values_.size());
    return static_cast<std::uint32_t>(values_.size() - 1);
  }

  static std::size_t hashOf(const Value& value) {
    return std::hash<std::uint64_t>()(value.word ^ (std::uint64_t{value.numberForm} << 56)) ^
           (static_cast<std::size_t>(value.kind) << 3) ^ value.boolean;
  }
  static bool sameScalar(const Value& a, const Value& b) {
    return a.kind == b.kind && a.word == b.word && a.numberForm == b.numberForm && a.boolean == b.boolean;
  }

  // Sets each value's rank, its place among the distinct values in order:
  // the values are compared once each here, far fewer than the entries where
  // entries repeat them, and the entries are then ordered by rank alone.
  // Returns the number of ranks.
  std::uint32_t rankValues() {
    if (values_.empty()) return 0;
    std::vector<std::uint32_t> byValue(values_.size());
    std::iota(byValue.begin(), byValue.end(), 0u);
    std::sort(byValue.begin(), byValue.end(),
              [this](std::uint32_t a, std::uint32_t b) { return ascending(values_[a], values_[b]) < 0; });
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < byValue.size(); ++i) {
      if (i > 0 && ascending(values_[byValue[i - 1]], values_[byValue[i]]) != 0) ++rank;
      values_[byValue[i]].rank = rank;
    }
    return rank + 1;
  }

  // Texts by their folded form, then by their own bytes.
  int compareTexts(const TextRecord& a, const TextRecord& b) const {
    if (int order = folded(a).compare(folded(b))) return order < 0 ? -1 : 1;
    return sign(raw(a).compare(raw(b)) <=> 0);
  }

  static int sign(std::partial_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

  // A NaN after every other number or date.
  template <typename T>
  static int withNaNLast(bool xNaN, bool yNaN, const T& x, const T& y) {
    if (xNaN || yNaN) return xNaN - yNaN;
    return sign(x <=> y);
  }

  std::string_view raw(const TextRecord& text) const {
    const char* bytes = text.rawInBuffer ? buffer_.data() + text.raw : reinterpret_cast<const char*>(text.raw);
    return std::string_view(bytes, text.rawSize);
  }
  std::string_view folded(const TextRecord& text) const {
    return std::string_view(buffer_.data() + text.foldedOffset, text.foldedSize);
  }

  // <0, 0 or >0 as `x` comes before, with or after `y` in ascending order.
  int ascending(const Value& x, const Value& y) const {
    if (x.kind != y.kind) return x.kind < y.kind ? -1 : 1;
    switch (x.kind) {
      case Value::Kind::Number: {
        ExactNumber a = ExactNumber::unpacked(x.numberForm, x.word);
        ExactNumber b = ExactNumber::unpacked(y.numberForm, y.word);
        return withNaNLast(a.isNaN(), b.isNaN(), a, b);
      }
      case Value::Kind::Date: {
        double a = std::bit_cast<double>(x.word);
        double b = std::bit_cast<double>(y.word);
        return withNaNLast(std::isnan(a), std::isnan(b), a, b);
      }
      case Value::Kind::Text:
        return compareTexts(texts_[x.word], texts_[y.word]);
      case Value::Kind::Boolean:
        return x.boolean - y.boolean;
      case Value::Kind::Other:
        break;
    }
    return 0;
  }

  std::vector<Value> values_;
  std::vector<TextRecord> texts_;
  std::string buffer_;
  TextFolder folder_;
  // The values recorded lately, by a hash of their bytes, each as its record
  // plus one (0 for none): entries repeat their artists, albums, genres and
  // numbers, and each such value is recorded, and a text folded, once
  // (numbers too, which pays in a sort by track number). One
  // place per hash and no probing: a collision costs one more record, never
  // a longer search, so the hash needs no key.
  std::vector<std::uint32_t> recent_ = std::vector<std::uint32_t>(16384);
};

}  // namespace

std::variant<SortKeys, std::string> SortKeys::parse(std::string_view text, Directions directions) {
  SortKeys result;
  std::size_t at = 0;
  auto skipSpace = [&] {
    while (at < text.size() && isQuerySpace(text[at])) ++at;
  };
  for (;;) {
    skipSpace();
    Key key;
    // A quoted key, or the words of a bare one, then at most a direction,
    // up to the comma.
    bool quoted = at < text.size() && text[at] == '"';
    if (quoted) {
      std::optional<std::string> name = readQuotedText(text, at);
      if (!name) return std::string("unclosed quote");
      key.name = KeyName::quoted(std::move(*name));
    }
    std::size_t start = at;
    std::vector<std::string_view> words;
    for (;;) {
      skipSpace();
      std::size_t wordStart = at;
      while (at < text.size() && text[at] != ',' && !isQuerySpace(text[at])) ++at;
      if (at == wordStart) break;
      words.push_back(text.substr(wordStart, at - wordStart));
    }
    auto isDirection = [](std::string_view word) {
      return equalsIgnoringCase(word, "asc") || equalsIgnoringCase(word, "desc");
    };
    if (directions == Directions::Allowed && !words.empty() && isDirection(words.back()) &&
        (quoted || words.size() > 1)) {
      key.descending = equalsIgnoringCase(words.back(), "desc");
      words.pop_back();
    }
    if (quoted) {
      if (!words.empty()) {
        if (directions == Directions::None) return inQuotes(words.front()) + " after a quoted key";
        return inQuotes(words.front()) + " after a quoted key is neither asc nor desc";
      }
    } else {
      if (words.empty()) return std::string("an empty key");
      for (std::string_view word : words) {
        if (isReservedWord(word)) return "a bare key holds no " + inQuotes(word) + "; quote the key";
        if (!std::all_of(word.begin(), word.end(), isBareKeyCharacter)) {
          return inQuotes(word) + " is no bare key; quote the key";
        }
      }
      std::size_t end = static_cast<std::size_t>(words.back().data() + words.back().size() - text.data());
      key.name = KeyName::bare(text.substr(start, end - start));
    }
    result.keys_.push_back(std::move(key));
    if (at == text.size()) return result;
    ++at;  // the comma
  }
}

bool SortKeys::readsPath() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const Key& key) { return key.name.kind == KeyName::Kind::Path; });
}

void SortKeys::sort(std::vector<std::size_t>& places, const plist::Document& document, QueriedEntries& entries) const {
  // A stable sort by each key in turn, the last first, gives the order of
  // all keys together, and needs the ranks of one key at a time. Ranks are
  // dense, so each sort is a counting sort, two passes over the entries,
  // cheaper than a comparison sort per key.
  const std::size_t count = places.size();
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::vector<std::uint32_t> ranks;
  std::vector<std::uint32_t> sorted(count);
  std::vector<std::uint32_t> starts;
  KeyRanks keyRanks;
  for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
    std::uint32_t rankCount = keyRanks.read(key->name, key->descending, places, document, entries, ranks);
    starts.assign(rankCount + 1, 0u);
    for (std::uint32_t place : order) ++starts[ranks[place] + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    for (std::uint32_t place : order) sorted[starts[ranks[place]]++] = place;
    order.swap(sorted);
  }
  // places[i] becomes places[order[i]], a cycle of the permutation at a
  // time, each place marked done in `order` as it is moved.
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    const std::size_t first = places[start];
    std::uint32_t at = start;
    while (order[at] != start) {
      places[at] = places[order[at]];
      std::uint32_t next = order[at];
      order[at] = at;
      at = next;
    }
    places[at] = first;
    order[at] = at;
  }
}
