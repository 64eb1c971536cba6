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

bool namesPath(std::span<const KeyName> keys) {
  return std::any_of(keys.begin(), keys.end(), [](const KeyName& key) { return key.kind == KeyName::Kind::Path; });
}

bool readOnOneThread(std::span<const KeyName> keys) {
  return std::any_of(keys.begin(), keys.end(), [](const KeyName& key) { return key.isReadOnOneThread(); });
}

bool namesPlaylists(std::span<const KeyName> keys) {
  return std::any_of(keys.begin(), keys.end(), [](const KeyName& key) {
    return key.kind == KeyName::Kind::Playlist || key.kind == KeyName::Kind::PlaylistId;
  });
}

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
  // Written as the one word, so that "Playlist ID" still names its key.
  if (form == "mediakind") kind = Kind::MediaKind;
  if (equalsIgnoringCase(written, "playlist")) kind = Kind::Playlist;
  if (equalsIgnoringCase(written, "playlistid")) kind = Kind::PlaylistId;
  if (equalsIgnoringCase(written, "rules")) kind = Kind::Rules;
  if (equalsIgnoringCase(written, "limit")) kind = Kind::Limit;
  return KeyName{kind, std::string(written)};
}

KeyName KeyName::asChangeKey() const {
  if (kind != Kind::Bare) return *this;
  std::string form = bareForm(text);
  return KeyName{form == "change" ? Kind::Change : form == "plays" ? Kind::Plays : Kind::Bare, text};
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
  if (kind_ == KeyName::Kind::MediaKind) mediaKindKeys_ = MediaKindKeys(document);
  switch (kind_) {
    case KeyName::Kind::Quoted:
      if (std::uint32_t id = document.findKey(name.text)) ids_.push_back(id);
      break;
    case KeyName::Kind::Stars:
      if (std::uint32_t id = document.findKey("Rating")) ids_.push_back(id);
      break;
    case KeyName::Kind::Bare:
    case KeyName::Kind::MediaKind:
    case KeyName::Kind::Playlist:
    case KeyName::Kind::PlaylistId:
    case KeyName::Kind::Rules:
    case KeyName::Kind::Limit: {
      std::string form = bareForm(name.text);
      // A library has a key a track, its ID, each text elsewhere in memory:
      // a name that is no number passes them by unread.
      const bool numeric = std::all_of(form.begin(), form.end(), [](char c) { return c >= '0' && c <= '9'; });
      for (std::uint32_t id = 1; id < document.keyIdCount(); ++id) {
        if (!numeric && document.isNumberKey(id)) continue;
        // Spaces are dropped from the key only: a shorter key cannot match.
        std::string_view text = document.keyText(id);
        if (text.size() >= form.size() && matchesBareForm(text, form)) ids_.push_back(id);
      }
      break;
    }
    case KeyName::Kind::Path:
    case KeyName::Kind::Change:
    case KeyName::Kind::Plays:
      break;
  }
}

bool EntryKey::listingValuesIn(QueriedEntries& entries, std::size_t place,
                               std::vector<std::string_view>& values) const {
  if (!KeyName{kind_, {}}.isListingKey()) return false;
  values.clear();
  // Of any entry: only a track's keys give one.
  if (kind_ == KeyName::Kind::MediaKind) {
    appendMediaKinds(entries.dictionary(place), mediaKindKeys_, values);
    return true;
  }
  auto key = static_cast<ListingKey>(static_cast<int>(kind_) - static_cast<int>(KeyName::Kind::MediaKind));
  return entries.listingValues(place, key, values);
}

EntryValue EntryKey::valueIn(QueriedEntries& entries, std::size_t place) const {
  if (listingValuesIn(entries, place, values_)) {
    if (values_.empty()) return EntryValue();
    if (values_.size() == 1) return EntryValue::text(values_[0]);
    joined_.clear();
    for (std::string_view value : values_) {
      if (!joined_.empty()) joined_ += ", ";
      joined_ += value;
    }
    return EntryValue::text(joined_);
  }
  if (kind_ == KeyName::Kind::Path) {
    std::optional<std::string_view> path = entries.path(place);
    return path ? EntryValue::text(*path) : EntryValue();
  }
  if (kind_ == KeyName::Kind::Change || kind_ == KeyName::Kind::Plays) return entries.changeValue(kind_, place);
  if (ids_.empty()) return EntryValue();
  plist::Value value = entryValueIn(entries.dictionary(place));
  if (kind_ != KeyName::Kind::Stars || value.isNothing()) return EntryValue::of(value);
  std::optional<std::int64_t> stars = starsOf(value);
  return stars ? EntryValue::number(ExactNumber::integer(*stars)) : EntryValue();
}

plist::Value EntryKey::entryValueIn(plist::Value dictionary) const {
  if (ids_.empty()) return {};
  // The entry's first key among those named: entries are short, and a key
  // names one or two ids.
  for (const plist::Value::Entry& entry : dictionary) {
    if (std::find(ids_.begin(), ids_.end(), entry.value.keyId()) != ids_.end()) return entry.value;
  }
  return {};
}

std::optional<std::int64_t> starsOf(plist::Value rating) {
  if (!rating.is(plist::Kind::Integer) || rating.isUnsigned()) return std::nullopt;
  std::int64_t value = rating.integer();
  if (value < 0 || value > 100) return std::nullopt;
  return value / 20;
}

namespace {

constexpr std::string_view kMediaKinds[] = {"music",   "movie", "podcast", "audiobook", "",           "music video",
                                            "tv show", "",      "",        "",          "home video", "",
                                            "",        "",      "",        "rental",    "",           "",
                                            "",        "",      "",        "itunes u",  "book",       "pdf"};

// The keys a track's media kinds are read from, in the order of MediaKindKeys::ids.
constexpr const char* kMediaKindKeys[] = {"Podcast", "Movie",     "Music Video", "TV Show",
                                          "iTunesU", "Has Video", "Total Time"};
enum MediaKindKey : std::size_t { kPodcast, kMovie, kMusicVideo, kTvShow, kItunesU, kHasVideo, kTotalTime };

// The kinds that the keys found (a bit each, by MediaKindKey) stand for. The
// export holds no media kind: the player's flags stand for it, a podcast
// being nothing else, and a track without a time is no media.
void appendKindsOf(unsigned found, std::vector<std::string_view>& kinds) {
  auto has = [found](MediaKindKey key) { return (found >> key & 1) != 0; };
  if (has(kPodcast)) {
    kinds.push_back("podcast");
    return;
  }
  std::size_t first = kinds.size();
  if (has(kMovie)) kinds.push_back("movie");
  if (has(kMusicVideo)) kinds.push_back("music video");
  if (has(kTvShow)) kinds.push_back("tv show");
  if (has(kItunesU)) kinds.push_back("itunes u");
  if (kinds.size() > first) return;
  if (has(kHasVideo))
    kinds.push_back("home video");
  else if (has(kTotalTime))
    kinds.push_back("music");
}

// Whether the value under a key says so: a flag true, or a time there at all.
bool says(MediaKindKey key, plist::Value value) {
  return key == kTotalTime ? !value.isNothing() : value.is(plist::Kind::Boolean) && value.boolValue();
}

}  // namespace

std::string_view mediaKindName(unsigned bit) { return bit < std::size(kMediaKinds) ? kMediaKinds[bit] : ""; }

MediaKindKeys::MediaKindKeys(const plist::Document& document) {
  for (std::size_t i = 0; i < std::size(kMediaKindKeys); ++i) ids[i] = document.findKey(kMediaKindKeys[i]);
}

void appendMediaKinds(plist::Value track, std::vector<std::string_view>& kinds) {
  unsigned found = 0;
  for (std::size_t i = 0; i < std::size(kMediaKindKeys); ++i) {
    if (says(static_cast<MediaKindKey>(i), track.objectForKey(kMediaKindKeys[i]))) found |= 1u << i;
  }
  appendKindsOf(found, kinds);
}

void appendMediaKinds(plist::Value track, const MediaKindKeys& keys, std::vector<std::string_view>& kinds) {
  // One walk over the entry's values rather than a search for each key.
  unsigned found = 0;
  for (const plist::Value::Entry& entry : track) {
    const std::uint32_t id = entry.value.keyId();
    for (std::size_t i = 0; i < std::size(keys.ids); ++i) {
      if (id == keys.ids[i] && id != 0 && says(static_cast<MediaKindKey>(i), entry.value)) found |= 1u << i;
    }
  }
  appendKindsOf(found, kinds);
}
