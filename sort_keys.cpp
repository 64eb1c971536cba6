#include "sort_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>

#include "folded_text.h"

namespace {


std::string inQuotes(std::string_view word) {
  std::string quoted(1, '"');
  quoted += word;
  quoted += '"';
  return quoted;
}

// What a key gives one entry, as its order compares it.
struct Cell {
  // Kinds in their order; Missing after all in either direction.
  enum class Rank : std::uint8_t { Number, Date, Text, Boolean, Other, Missing };

  // A text's bytes: its own, in the document or (a path) in the sort's
  // buffer, and its folded form in the buffer.
  struct Text {
    std::size_t raw;  // a pointer into the document, or an offset
    std::uint32_t rawSize;
    std::uint32_t foldedOffset;
  };

  Cell() : date(0) {}
  union {
    ExactNumber number;
    double date;
    Text text;
  };
  // A text's first eight folded bytes, big-endian: most pairs of texts
  // differ there, and are ordered without reading either text.
  std::uint64_t prefix = 0;
  std::uint32_t foldedSize = 0;
  Rank rank = Rank::Missing;
  bool boolean = false;
  bool rawInBuffer = false;
};

// The cells of one key for every entry, and the bytes their texts need.
class KeyCells {
 public:
  KeyCells(const KeyName& name, const std::vector<std::size_t>& places, const plist::Document& document,
           QueriedEntries& entries) {
    EntryKey key(name, document);
    cells_.resize(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) fill(cells_[i], key.valueIn(entries, places[i]));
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
  void fill(Cell& cell, const EntryValue& value) {
    switch (value.kind()) {
      case EntryValue::Kind::Absent:
        break;
      case EntryValue::Kind::Number:
        cell.rank = Cell::Rank::Number;
        cell.number = value.number();
        break;
      case EntryValue::Kind::Date:
        cell.rank = Cell::Rank::Date;
        cell.date = value.date();
        break;
      case EntryValue::Kind::Text: {
        cell.rank = Cell::Rank::Text;
        std::string_view text = value.text();
        // A path is decoded into a buffer of the entries, valid only until
        // the next: it is kept here.
        cell.rawInBuffer = !value.isDocumentValue();
        if (cell.rawInBuffer) {
          cell.text.raw = buffer_.size();
          buffer_ += text;
        } else {
          cell.text.raw = reinterpret_cast<std::size_t>(text.data());
        }
        cell.text.rawSize = static_cast<std::uint32_t>(text.size());
        fold(cell, text, !cell.rawInBuffer);
        for (std::size_t i = 0; i < 8; ++i) {
          unsigned char byte = i < cell.foldedSize ? static_cast<unsigned char>(buffer_[cell.text.foldedOffset + i]) : 0;
          cell.prefix = cell.prefix << 8 | byte;
        }
        break;
      }
      case EntryValue::Kind::Boolean:
        cell.rank = Cell::Rank::Boolean;
        cell.boolean = value.boolean();
        break;
      case EntryValue::Kind::Other:
        cell.rank = Cell::Rank::Other;
        break;
    }
  }

  // Sets the folded form of `text` in `cell`: folded into the buffer, or the
  // form of the same text met lately where `lasting`, a document's text.
  void fold(Cell& cell, std::string_view text, bool lasting) {
    RecentText* recent = lasting ? &recent_[std::hash<std::string_view>()(text) % recent_.size()] : nullptr;
    if (recent != nullptr && recent->raw != nullptr && std::string_view(recent->raw, recent->rawSize) == text) {
      cell.text.foldedOffset = recent->foldedOffset;
      cell.foldedSize = recent->foldedSize;
      return;
    }
    cell.text.foldedOffset = static_cast<std::uint32_t>(buffer_.size());
    folder_.append(buffer_, text);
    cell.foldedSize = static_cast<std::uint32_t>(buffer_.size() - cell.text.foldedOffset);
    if (recent != nullptr) *recent = RecentText{text.data(), cell.text.rawSize, cell.text.foldedOffset, cell.foldedSize};
  }

  static int sign(std::partial_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

  // A NaN after every other number or date.
  template <typename T>
  static int withNaNLast(bool xNaN, bool yNaN, const T& x, const T& y) {
    if (xNaN || yNaN) return xNaN - yNaN;
    return sign(x <=> y);
  }

  std::string_view raw(const Cell& cell) const {
    const char* bytes = cell.rawInBuffer ? buffer_.data() + cell.text.raw : reinterpret_cast<const char*>(cell.text.raw);
    return std::string_view(bytes, cell.text.rawSize);
  }
  std::string_view folded(const Cell& cell) const {
    return std::string_view(buffer_.data() + cell.text.foldedOffset, cell.foldedSize);
  }

  int ascending(const Cell& x, const Cell& y) const {
    if (x.rank != y.rank) return x.rank < y.rank ? -1 : 1;
    switch (x.rank) {
      case Cell::Rank::Number:
        return withNaNLast(x.number.isNaN(), y.number.isNaN(), x.number, y.number);
      case Cell::Rank::Date:
        return withNaNLast(std::isnan(x.date), std::isnan(y.date), x.date, y.date);
      case Cell::Rank::Text:
        if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
        if (int order = folded(x).compare(folded(y))) return order < 0 ? -1 : 1;
        return sign(raw(x).compare(raw(y)) <=> 0);
      case Cell::Rank::Boolean:
        return x.boolean - y.boolean;
      case Cell::Rank::Other:
      case Cell::Rank::Missing:
        break;
    }
    return 0;
  }

  std::vector<Cell> cells_;
  std::string buffer_;
  TextFolder folder_;
  // The texts folded lately, by a hash of their bytes: entries repeat their
  // artists, albums and genres, and each such text is folded once and its
  // form kept once.
  struct RecentText {
    const char* raw = nullptr;
    std::uint32_t rawSize = 0;
    std::uint32_t foldedOffset = 0;
    std::uint32_t foldedSize = 0;
  };
  std::vector<RecentText> recent_ = std::vector<RecentText>(16384);
};

}  // namespace

std::variant<SortKeys, std::string> SortKeys::parse(std::string_view text) {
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
    if (!words.empty() && isDirection(words.back()) && (quoted || words.size() > 1)) {
      key.descending = equalsIgnoringCase(words.back(), "desc");
      words.pop_back();
    }
    if (quoted) {
      if (!words.empty()) return inQuotes(words.front()) + " after a quoted key is neither asc nor desc";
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
  for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
    KeyCells cells(key->name, places, document, entries);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return cells.compare(a, b, key->descending) < 0;
    });
  }
  std::vector<std::size_t> sorted(places.size());
  for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = places[order[i]];
  places.swap(sorted);
}
