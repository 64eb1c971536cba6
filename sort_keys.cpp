#include "sort_keys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>

#include "folded_text.h"

namespace {

// `word` in double quotes, for a message.
std::string inQuotes(std::string_view word) {
  std::string quoted(1, '"');
  quoted += word;
  quoted += '"';
  return quoted;
}

// What a key gives one entry, as its order compares it: 16 bytes, since a
// sort holds one per entry.
struct Cell {
  // Kinds in their order; Missing after all in either direction.
  enum class Rank : std::uint8_t { Number, Date, Text, Boolean, Other, Missing };

  // A number's bits, a date's double, or a text's place among the texts.
  std::uint64_t word = 0;
  std::uint32_t text = 0;  // a text's record in its KeyCells
  Rank rank = Rank::Missing;
  std::uint8_t numberForm = 0;
  bool boolean = false;
};
static_assert(sizeof(Cell) == 16);

// The cells of one key for every entry, and the texts they name. One serves
// every key in turn, its memory kept from key to key.
class KeyCells {
 public:
  void read(const KeyName& name, const std::vector<std::size_t>& places, const plist::Document& document,
            QueriedEntries& entries) {
    EntryKey key(name, document);
    cells_.assign(places.size(), Cell());
    texts_.clear();
    buffer_.clear();
    std::fill(recent_.begin(), recent_.end(), RecentText());
    for (std::size_t i = 0; i < places.size(); ++i) fill(cells_[i], key.valueIn(entries, places[i]));
    rankTexts();
  }

  // <0, 0 or >0 as the cell at `a` comes before, with or after the one at `b`.
  int compare(std::uint32_t a, std::uint32_t b, bool descending) const {
    const Cell& x = cells_[a];
    const Cell& y = cells_[b];
    if (x.rank == Cell::Rank::Missing || y.rank == Cell::Rank::Missing) {
      return (x.rank == Cell::Rank::Missing) - (y.rank == Cell::Rank::Missing);
    }
    int order = ascending(x, y);
    return descending ? -order : order;
  }

 private:
  // A text's bytes: its own, in the document or (a path) in the buffer, and
  // its folded form in the buffer.
  struct TextRecord {
    std::size_t raw;  // a pointer into the document, or an offset in the buffer
    std::uint32_t rawSize;
    std::uint32_t foldedOffset;
    std::uint32_t foldedSize;
    bool rawInBuffer;
  };

  void fill(Cell& cell, const EntryValue& value) {
    switch (value.kind()) {
      case EntryValue::Kind::Absent:
        break;
      case EntryValue::Kind::Number:
        cell.rank = Cell::Rank::Number;
        cell.word = value.number().packedBits();
        cell.numberForm = value.number().packedForm();
        break;
      case EntryValue::Kind::Date:
        cell.rank = Cell::Rank::Date;
        cell.word = std::bit_cast<std::uint64_t>(value.date());
        break;
      case EntryValue::Kind::Text:
        cell.rank = Cell::Rank::Text;
        cell.text = recordOf(value.text(), value.isDocumentValue());
        break;
      case EntryValue::Kind::Boolean:
        cell.rank = Cell::Rank::Boolean;
        cell.boolean = value.boolean();
        break;
      case EntryValue::Kind::Other:
        cell.rank = Cell::Rank::Other;
        break;
    }
  }

  // The record of `text`: the one of the same text met lately where it is
  // `lasting`, a document's text, else a new one.
  std::uint32_t recordOf(std::string_view text, bool lasting) {
    RecentText* recent = lasting ? &recent_[std::hash<std::string_view>()(text) % recent_.size()] : nullptr;
    if (recent != nullptr && recent->raw != nullptr && std::string_view(recent->raw, recent->rawSize) == text) {
      return recent->record;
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
    auto index = static_cast<std::uint32_t>(texts_.size() - 1);
    if (recent != nullptr) *recent = RecentText{text.data(), record.rawSize, index};
    return index;
  }

  // Sets each text cell's word to the place of its text among the distinct
  // texts in order: the texts are compared once each here, far fewer than
  // the entries, and the sort compares numbers.
  void rankTexts() {
    if (texts_.empty()) return;
    std::vector<std::uint32_t> byText(texts_.size());
    std::iota(byText.begin(), byText.end(), 0u);
    std::sort(byText.begin(), byText.end(),
              [this](std::uint32_t a, std::uint32_t b) { return compareTexts(texts_[a], texts_[b]) < 0; });
    std::vector<std::uint32_t> rankOf(texts_.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < byText.size(); ++i) {
      if (i > 0 && compareTexts(texts_[byText[i - 1]], texts_[byText[i]]) != 0) ++rank;
      rankOf[byText[i]] = rank;
    }
    for (Cell& cell : cells_) {
      if (cell.rank == Cell::Rank::Text) cell.word = rankOf[cell.text];
    }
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

  int ascending(const Cell& x, const Cell& y) const {
    if (x.rank != y.rank) return x.rank < y.rank ? -1 : 1;
    switch (x.rank) {
      case Cell::Rank::Number: {
        ExactNumber a = ExactNumber::unpacked(x.numberForm, x.word);
        ExactNumber b = ExactNumber::unpacked(y.numberForm, y.word);
        return withNaNLast(a.isNaN(), b.isNaN(), a, b);
      }
      case Cell::Rank::Date: {
        double a = std::bit_cast<double>(x.word);
        double b = std::bit_cast<double>(y.word);
        return withNaNLast(std::isnan(a), std::isnan(b), a, b);
      }
      case Cell::Rank::Text:
        return x.word < y.word ? -1 : x.word > y.word ? 1 : 0;
      case Cell::Rank::Boolean:
        return x.boolean - y.boolean;
      case Cell::Rank::Other:
      case Cell::Rank::Missing:
        break;
    }
    return 0;
  }

  std::vector<Cell> cells_;
  std::vector<TextRecord> texts_;
  std::string buffer_;
  TextFolder folder_;
  // The texts recorded lately, by a hash of their bytes: entries repeat their
  // artists, albums and genres, and each such text is folded and kept once.
  // One place per hash and no probing: a collision costs one more folding,
  // never a longer search, so the hash needs no key.
  struct RecentText {
    const char* raw = nullptr;
    std::uint32_t rawSize = 0;
    std::uint32_t record = 0;
  };
  std::vector<RecentText> recent_ = std::vector<RecentText>(16384);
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
  // all keys together, and needs the cells of one key at a time. The cells
  // are found in the places' own order, so the entries are read in the order
  // they lie in, whatever order the sort has reached.
  std::vector<std::uint32_t> order(places.size());
  std::iota(order.begin(), order.end(), 0u);
  KeyCells cells;
  for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
    cells.read(key->name, places, document, entries);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return cells.compare(a, b, key->descending) < 0;
    });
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
