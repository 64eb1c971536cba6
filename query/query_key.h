// The keys that -where and -sort name, as written and as found in a document.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plist/plist_value.h"
#include "query/entry_value.h"

// A key as written. Bare, it names the entry's first key that is the same
// with ASCII case and spaces ignored, unless it folds so to `path` or `stars`,
// or is one of the keys a listing gives (ListingKey); quoted, the key of
// exactly its text. A comparison of two files reads the bare keys `change`
// and `plays` as pseudo-keys of its own.
struct KeyName {
  enum class Kind : std::uint8_t {
    Bare,
    Quoted,
    Path,
    Stars,
    Change,
    Plays,
    MediaKind,
    Playlist,
    PlaylistId,
    Rules,
    Limit
  };
  Kind kind;
  std::string text;  // as written, without quotes and escapes

  static KeyName bare(std::string_view written);
  static KeyName quoted(std::string text) { return KeyName{Kind::Quoted, std::move(text)}; }
  // Whether it stands for a key of the entries rather than a pseudo-key.
  bool namesEntryKey() const { return kind == Kind::Bare || kind == Kind::Quoted; }
  // Whether the listing gives its values, where its entries have them.
  bool isListingKey() const { return kind >= Kind::MediaKind; }
  // Whether its values are read on one thread: a path is decoded into the
  // entries' one buffer, and a listing key's values are made in scratch of
  // its EntryKey's and of the listing's own.
  bool isReadOnOneThread() const { return kind == Kind::Path || isListingKey(); }
  // The key as a comparison reads it: `change` and `plays` as its pseudo-keys.
  KeyName asChangeKey() const;
  bool operator==(const KeyName&) const = default;
};

// Whether one of `keys` is `path`, which costs each entry a decoding.
bool namesPath(std::span<const KeyName> keys);
// Whether one of `keys` is read on one thread.
bool readOnOneThread(std::span<const KeyName> keys);
// Whether one of `keys` asks which playlists hold a track.
bool namesPlaylists(std::span<const KeyName> keys);

// The characters of a bare key's words: ASCII letters, digits and `_`, and
// the bytes of every character beyond ASCII.
bool isBareKeyCharacter(char c);
// The white space that separates a query's words.
inline bool isQuerySpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Whether `word` is one of the words a bare key never holds.
bool isReservedWord(std::string_view word);
// Whether `a` equals `b` with ASCII case ignored.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The text of the quoted text that opens at `text[at]`, `\"` and `\\` read as
// `"` and `\`, a backslash before any other character kept as written; moves
// `at` past the closing quote. Nothing when no quote closes it.
std::optional<std::string> readQuotedText(std::string_view text, std::size_t& at);

// The keys whose values a listing gives rather than its entries: of tracks,
// their media kinds and the names and persistent IDs of the playlists that
// hold them; of smart playlists, their rules and limit as a query writes them.
enum class ListingKey : std::uint8_t { MediaKind, Playlist, PlaylistId, Rules, Limit };

// One entry's values of a key the listing gives, as
// QueriedEntries::listingValues() gives them.
using ListingValues = std::function<bool(ListingKey, std::vector<std::string_view>&)>;

// The entries a query reads, by their place in a listing.
class QueriedEntries {
 public:
  virtual plist::Value dictionary(std::size_t place) = 0;
  // What %{path} prints for the entry, valid until the next call; nothing
  // where it has none. Found only when a key asks for it: it costs a decoding.
  virtual std::optional<std::string_view> path(std::size_t place) = 0;
  // Sets `values` to the entry's values of `key`, none where it has no
  // value, valid until the next call; false where these entries have no such
  // key, which then names a key of the entries as a bare one does.
  virtual bool listingValues(std::size_t /*place*/, ListingKey /*key*/, std::vector<std::string_view>& /*values*/) {
    return false;
  }
  // What a comparison's pseudo-key `change` or `plays` gives the entry;
  // absent outside a comparison.
  virtual EntryValue changeValue(KeyName::Kind, std::size_t) { return EntryValue(); }
  // Asks for step `step` of fetching the entry at `place` ahead of its
  // reading (see fetchAhead()); nothing by default.
  virtual void fetch(std::size_t /*place*/, unsigned /*step*/) {}

 protected:
  ~QueriedEntries() = default;
};

// Entries that lie far apart in memory are fetched ahead of their reading in
// steps, each reading only what the step before fetched (a record, then
// what it points to): fetch(j, step) is called for the steps that fall due
// as item `i` of [0, end) is read.
constexpr unsigned kFetchSteps = 4;
template <class Fetch>
void fetchAhead(std::size_t i, std::size_t end, Fetch fetch) {
  constexpr std::size_t kAhead[kFetchSteps] = {24, 16, 8, 4};
  for (unsigned step = 0; step < kFetchSteps; ++step) {
    if (i + kAhead[step] < end) fetch(i + kAhead[step], step);
  }
}

// The keys of one document that a track's media kinds are read from.
struct MediaKindKeys {
  MediaKindKeys() = default;
  explicit MediaKindKeys(const plist::Document& document);
  std::uint32_t ids[7] = {};
};

// A key found in one document: its ids there are looked up once, so that an
// entry is searched by id rather than by text.
class EntryKey {
 public:
  EntryKey(const KeyName& name, const plist::Document& document);

  // False for a key of the entries that no dictionary of the document has.
  bool isInDocument() const { return !KeyName{kind_, {}}.namesEntryKey() || !ids_.empty(); }
  // A listing key's several values are joined by ", ", valid until the next call.
  EntryValue valueIn(QueriedEntries& entries, std::size_t place) const;
  // A listing key's values one by one, into `values`; false where the entries
  // give none of this key, or it is none.
  bool listingValuesIn(QueriedEntries& entries, std::size_t place, std::vector<std::string_view>& values) const;
  // The value of `dictionary` that the key reads (for stars, "Rating");
  // nothing for `path` and the pseudo-keys of a comparison.
  plist::Value entryValueIn(plist::Value dictionary) const;

 private:
  KeyName::Kind kind_;
  std::vector<std::uint32_t> ids_;  // the document's keys it names; for stars, "Rating"
  MediaKindKeys mediaKindKeys_;     // for media kind
  mutable std::vector<std::string_view> values_;
  mutable std::string joined_;
};

// The media kinds of a track entry as its keys tell them, named as `media
// kind` compares them, in their order; none for a track without one.
void appendMediaKinds(plist::Value track, std::vector<std::string_view>& kinds);
// The same, its keys found in its document once.
void appendMediaKinds(plist::Value track, const MediaKindKeys& keys, std::vector<std::string_view>& kinds);
// The names of the media kinds, in the order of their bits; "" for a bit the
// names leave out.
std::string_view mediaKindName(unsigned bit);

// "Rating" 0 to 100 in whole stars, rounded down; nothing for any other value.
std::optional<std::int64_t> starsOf(plist::Value rating);
