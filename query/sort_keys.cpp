#include "query/sort_keys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>

#include "platform/parallel_slices.h"
#include "query/folded_text.h"

namespace {

// `word` in double quotes, for a message.
std::string inQuotes(std::string_view word) {
  std::string quoted(1, '"');
  quoted += word;
  quoted += '"';
  return quoted;
}

// The values one key gives a run of entries, each recorded once where
// entries repeat it, and compared in the key's order.
class KeyValues {
 public:
  static constexpr std::uint32_t kMissing = UINT32_MAX;

  // Sets values[i] to the record of places[i]'s value, kMissing without
  // one, for i in [first, last). The entries are read in the places' own
  // order, the order they lie in; `apart` where they lie far apart, as a
  // few left tied do, each fetched ahead.
  void read(const EntryKey& key, const std::vector<std::size_t>& places, std::size_t first, std::size_t last,
            QueriedEntries& entries, std::vector<std::uint32_t>& values, bool apart) {
    // Cleared here, on the slice's thread, rather than by the calling one.
    if (recent_.empty()) recent_.assign(recentPlaces_, 0u);
    for (std::size_t i = first; i < last; ++i) {
      if (apart) fetchAhead(i, last, [&](std::size_t ahead, unsigned step) { entries.fetch(places[ahead], step); });
      values[i] = valueOf(key.valueIn(entries, places[i]));
    }
  }
  // With room for the values of `entries` entries, at most a record each
  // and their texts about that long folded: only the pages written are
  // taken, and the copies of growing are spared. Made by the calling thread,
  // the room comes from the memory the reading gave back rather than from a
  // fresh heap of the slice's thread.
  explicit KeyValues(std::size_t entries) {
    values_.reserve(entries);
    texts_.reserve(entries);
    buffer_.reserve(32 * entries);
    // A few entries need few places, and a short listing sorted again and
    // again, as each playlist of -m3udir, spares clearing them all.
    recentPlaces_ = std::clamp<std::size_t>(std::bit_ceil(2 * entries), 64, kRecentPlaces);
    recent_.reserve(recentPlaces_);
  }
  std::uint32_t count() const { return static_cast<std::uint32_t>(values_.size()); }
  // <0, 0 or >0 as record `a` comes before, with or after record `b` of
  // `other` in ascending order.
  int compare(std::uint32_t a, const KeyValues& other, std::uint32_t b) const {
    const Value& x = values_[a];
    const Value& y = other.values_[b];
    if (x.kind != y.kind) return x.kind < y.kind ? -1 : 1;
    switch (x.kind) {
      case Value::Kind::Number: {
        ExactNumber first = ExactNumber::unpacked(x.numberForm, x.word);
        ExactNumber second = ExactNumber::unpacked(y.numberForm, y.word);
        return withNaNLast(first.isNaN(), second.isNaN(), first, second);
      }
      case Value::Kind::Date: {
        double first = std::bit_cast<double>(x.word);
        double second = std::bit_cast<double>(y.word);
        return withNaNLast(std::isnan(first), std::isnan(second), first, second);
      }
      case Value::Kind::Text: {
        const TextRecord& first = texts_[x.word];
        const TextRecord& second = other.texts_[y.word];
        // Texts by their folded form, then by their own bytes; the first
        // eight folded bytes, in one word, settle most.
        if (first.prefix != second.prefix) return first.prefix < second.prefix ? -1 : 1;
        if (int order = folded(first).compare(other.folded(second))) return order < 0 ? -1 : 1;
        return sign(raw(first).compare(other.raw(second)) <=> 0);
      }
      case Value::Kind::Boolean:
        return x.boolean - y.boolean;
      case Value::Kind::Other:
        break;
    }
    return 0;
  }

 private:
  // A value as its order compares it: 16 bytes, up to one per entry.
  struct Value {
    // Kinds in their order.
    enum class Kind : std::uint8_t { Number, Date, Text, Boolean, Other };

    // A number's bits, a date's double, or a text's record.
    std::uint64_t word = 0;
    Kind kind = Kind::Other;
    std::uint8_t numberForm = 0;
    bool boolean = false;
  };

  // A text's bytes: its own, in the document or (a path) in the buffer, and
  // its folded form in the buffer.
  struct TextRecord {
    std::size_t raw;       // a pointer into the document, or an offset in the buffer
    std::uint64_t prefix;  // the first eight folded bytes, the first the highest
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
    TextRecord record{0, 0, static_cast<std::uint32_t>(text.size()), 0, 0, !lasting};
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
    for (std::size_t i = 0; i < 8; ++i) {
      const auto byte = i < record.foldedSize ? static_cast<unsigned char>(buffer_[record.foldedOffset + i]) : 0u;
      record.prefix = record.prefix << 8 | byte;
    }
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

  std::vector<Value> values_;
  std::vector<TextRecord> texts_;
  std::string buffer_;
  TextFolder folder_;
  // The values recorded lately, by a hash of their bytes, each as its record
  // plus one (0 for none): entries repeat their artists, albums, genres and
  // numbers, and each such value is recorded, and a text folded, once
  // (numbers too: it takes a tenth off the three-key sort's time). One
  // place per hash and no probing: a collision costs one more record, never
  // a longer search, so the hash needs no key.
  static constexpr std::size_t kRecentPlaces = 16384;
  std::vector<std::uint32_t> recent_;
  std::size_t recentPlaces_ = 0;
};

// A record of the values of one slice of the entries.
struct ValueOfSlice {
  std::uint32_t slice;
  std::uint32_t record;
};

// Sets ranks[i] to the rank of places[i]'s value under `key`: equal values
// share a rank, ranks follow the key's order (reversed where `descending`),
// and an entry without the key has the last rank either way. Returns the
// number of ranks. The values are recorded on `slices` threads, a run of
// the entries each, and cut there by value into as many ranges by
// splitters drawn from a sample of the entries; each range is then sorted
// on a thread of its own: the values are compared once each there, far
// fewer than the entries where entries repeat them, and the entries are
// then ordered by rank alone. `apart` where the places lie far apart.
std::uint32_t rankEntries(const EntryKey& key, bool descending, const std::vector<std::size_t>& places, bool apart,
                          QueriedEntries& entries, unsigned slices, std::vector<std::uint32_t>& ranks) {
  const std::size_t count = places.size();
  ranks.resize(count);
  const unsigned ranges = slices;
  // The stores of the slices, then one of the sample the splitters are
  // drawn from.
  std::vector<KeyValues> stores;
  stores.reserve(slices + 1);
  for (unsigned slice = 0; slice < slices; ++slice)
    stores.emplace_back(count * (slice + 1) / slices - count * slice / slices);
  auto compare = [&stores](ValueOfSlice a, ValueOfSlice b) {
    return stores[a.slice].compare(a.record, stores[b.slice], b.record);
  };
  auto before = [&compare](ValueOfSlice a, ValueOfSlice b) { return compare(a, b) < 0; };
  std::vector<ValueOfSlice> splitters;
  if (ranges > 1) {
    const std::size_t samples = std::min<std::size_t>(count, std::size_t{ranges} * 64);
    KeyValues& sample = stores.emplace_back(samples);
    std::vector<std::size_t> sampled(samples);
    for (std::size_t i = 0; i < samples; ++i) sampled[i] = places[count * i / samples];
    std::vector<std::uint32_t> records(samples);
    sample.read(key, sampled, 0, samples, entries, records, true);
    std::vector<ValueOfSlice> drawn;
    for (std::uint32_t record = 0; record < sample.count(); ++record) drawn.push_back({slices, record});
    std::sort(drawn.begin(), drawn.end(), before);
    // Of a sample that repeats its values, some splitters are equal and
    // their ranges empty.
    for (unsigned r = 1; r < ranges && !drawn.empty(); ++r) splitters.push_back(drawn[drawn.size() * r / ranges]);
  }
  // Each slice's values recorded and cut by range on its thread.
  std::vector<std::vector<std::uint8_t>> rangeOf(slices);
  std::vector<std::size_t> sizes(std::size_t{ranges} * slices, 0);  // by range, then slice
  forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    KeyValues& store = stores[slice];
    store.read(key, places, first, last, entries, ranks, apart);
    rangeOf[slice].resize(store.count());
    // Counted apart from the other slices' counts, which share cache lines
    // with this slice's: a count kept there moves its line from core to
    // core at each record.
    std::vector<std::size_t> counted(ranges, 0);
    for (std::uint32_t record = 0; record < store.count(); ++record) {
      const auto range =
          std::upper_bound(splitters.begin(), splitters.end(), ValueOfSlice{slice, record}, before) - splitters.begin();
      rangeOf[slice][record] = static_cast<std::uint8_t>(range);
      ++counted[static_cast<std::size_t>(range)];
    }
    for (unsigned range = 0; range < ranges; ++range) sizes[std::size_t{range} * slices + slice] = counted[range];
  });
  std::vector<std::size_t> rangeStarts(ranges + 1, 0);
  for (unsigned range = 0; range < ranges; ++range) {
    rangeStarts[range + 1] = rangeStarts[range];
    for (unsigned slice = 0; slice < slices; ++slice)
      rangeStarts[range + 1] += sizes[std::size_t{range} * slices + slice];
  }
  // Each range gathered, sorted and ranked from 0 on its thread; the ranks
  // of the ranges before it added after.
  std::vector<ValueOfSlice> byRange(rangeStarts[ranges]);
  std::vector<std::vector<std::uint32_t>> rankOf(slices);
  for (unsigned slice = 0; slice < slices; ++slice) rankOf[slice].resize(stores[slice].count());
  std::vector<std::uint32_t> distinct(ranges + 1, 0);
  forEachSlice(ranges, ranges, [&](unsigned range, std::size_t, std::size_t) {
    const auto begin = byRange.begin() + static_cast<std::ptrdiff_t>(rangeStarts[range]);
    auto end = begin;
    for (unsigned slice = 0; slice < slices; ++slice) {
      const std::vector<std::uint8_t>& of = rangeOf[slice];
      for (std::uint32_t record = 0; record < of.size(); ++record) {
        if (of[record] == range) *end++ = {slice, record};
      }
    }
    std::sort(begin, end, before);
    std::uint32_t rank = 0;
    for (auto value = begin; value != end; ++value) {
      if (value != begin && compare(value[-1], *value) != 0) ++rank;
      rankOf[value->slice][value->record] = rank;
    }
    distinct[range + 1] = begin == end ? 0 : rank + 1;
  });
  std::partial_sum(distinct.begin(), distinct.end(), distinct.begin());
  const std::uint32_t rankCount = distinct.back();
  forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      std::uint32_t& rank = ranks[i];
      if (rank == KeyValues::kMissing) {
        rank = rankCount;
      } else {
        const std::uint32_t of = rankOf[slice][rank] + distinct[rangeOf[slice][rank]];
        rank = descending ? rankCount - 1 - of : of;
      }
    }
  });
  return rankCount + 1;
}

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

void SortKeys::readChangeKeys() {
  for (Key& key : keys_) key.name = key.name.asChangeKey();
}

std::vector<EntryKey> SortKeys::keysIn(const plist::Document& document) const {
  std::vector<EntryKey> found;
  for (const Key& key : keys_) found.emplace_back(key.name, document);
  return found;
}

void SortKeys::sort(std::vector<std::size_t>& places, const std::vector<EntryKey>& found,
                    QueriedEntries& entries) const {
  // The keys in turn from the first, each ordering only the runs of entries
  // that the keys before it leave tied: a key whose values hardly repeat
  // spares the keys after it nearly all their work. Within a run, entries
  // are ordered by their ranks under the key, a stable counting sort, as
  // ranks are dense; entries tied by every key before stand in their first
  // order, in which a key reads them as the document holds them.
  const std::size_t count = places.size();
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  struct Run {
    std::uint32_t begin, end;  // positions in `order`
  };
  constexpr std::uint32_t kSettled = UINT32_MAX;
  std::vector<Run> runs;
  std::vector<std::uint32_t> runOf(count, 0);  // of each entry, kSettled for none
  if (count > 1) runs.push_back({0, static_cast<std::uint32_t>(count)});
  std::vector<std::uint32_t> tied;  // the entries of the runs, where few
  std::vector<std::size_t> tiedPlaces;
  std::vector<std::uint32_t> ranks, starts, byRank, slots, rankAt(count);
  for (std::size_t k = 0; k < keys_.size() && !runs.empty(); ++k) {
    std::size_t tiedCount = 0;
    for (const Run& run : runs) tiedCount += run.end - run.begin;
    // Where most entries are tied, all are ranked rather than gathered.
    const bool every = 2 * tiedCount > count;
    tied.clear();
    tiedPlaces.clear();
    if (!every) {
      for (std::uint32_t i = 0; i < count; ++i) {
        if (runOf[i] == kSettled) continue;
        tied.push_back(i);
        tiedPlaces.push_back(places[i]);
      }
    }
    const std::vector<std::size_t>& ranked = every ? places : tiedPlaces;
    const std::size_t n = ranked.size();
    const unsigned slices = keys_[k].name.isReadOnOneThread() ? 1 : workSlices(n);
    const std::uint32_t rankCount = rankEntries(found[k], keys_[k].descending, ranked, !every, entries, slices, ranks);
    starts.assign(rankCount + 1, 0u);
    for (std::size_t j = 0; j < n; ++j) ++starts[ranks[j] + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    byRank.resize(n);
    for (std::uint32_t j = 0; j < n; ++j) byRank[starts[ranks[j]]++] = j;
    // Each tied entry to the next slot of its run, in the order of the ranks.
    slots.resize(runs.size());
    for (std::uint32_t r = 0; r < runs.size(); ++r) slots[r] = runs[r].begin;
    for (std::uint32_t j : byRank) {
      const std::uint32_t entry = every ? j : tied[j];
      if (runOf[entry] == kSettled) continue;
      const std::uint32_t at = slots[runOf[entry]]++;
      order[at] = entry;
      rankAt[at] = ranks[j];
    }
    if (k + 1 == keys_.size()) break;
    // The runs of equal ranks left tied within each run; the rest settled.
    std::vector<Run> left;
    for (const Run& run : runs) {
      for (std::uint32_t at = run.begin; at < run.end;) {
        std::uint32_t end = at + 1;
        while (end < run.end && rankAt[end] == rankAt[at]) ++end;
        const std::uint32_t of = end - at > 1 ? static_cast<std::uint32_t>(left.size()) : kSettled;
        if (of != kSettled) left.push_back({at, end});
        for (; at < end; ++at) runOf[order[at]] = of;
      }
    }
    runs.swap(left);
  }
  // places[i] becomes places[order[i]], gathered into a copy: each read
  // apart from the others, where a cycle of the permutation at a time waits
  // on each read before the next.
  std::vector<std::size_t> sorted(count);
  for (std::size_t i = 0; i < count; ++i) sorted[i] = places[order[i]];
  places.swap(sorted);
}
