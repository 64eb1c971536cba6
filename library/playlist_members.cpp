#include "library/playlist_members.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <variant>

#include "library/smart_rules_text.h"
#include "query/listing_limit.h"
#include "query/sort_keys.h"
#include "query/where_expression.h"

namespace {

// The "Track ID" of an item that is a dictionary holding a 32-bit integer there.
std::optional<std::int32_t> trackIdOf(plist::Value item, std::uint32_t trackIdKey) {
  plist::Value id = item.objectForKeyId(trackIdKey);
  if (!id.is(plist::Kind::Integer) || id.isUnsigned() || id.integer() < INT32_MIN || id.integer() > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(id.integer());
}

// The master playlist's tracks as the rules read them.
class MasterEntries final : public QueriedEntries {
 public:
  MasterEntries(const std::vector<plist::Value>& tracks, const std::vector<std::int32_t>& ids, PlaylistMembers& members)
      : tracks_(tracks), ids_(ids), members_(members) {}
  plist::Value dictionary(std::size_t place) override { return tracks_[place]; }
  std::optional<std::string_view> path(std::size_t) override { return std::nullopt; }
  bool listingValues(std::size_t place, ListingKey key, std::vector<std::string_view>& values) override {
    if (key != ListingKey::Playlist && key != ListingKey::PlaylistId) return false;
    members_.appendPlaylistsOf(ids_[place], key, values);
    return true;
  }

 private:
  const std::vector<plist::Value>& tracks_;
  const std::vector<std::int32_t>& ids_;
  PlaylistMembers& members_;
};

// The limit of a smart playlist as -limit takes it.
ListingLimit limitOf(const SmartInfo& info) {
  using Measure = ListingLimit::Measure;
  const std::uint64_t value = info.limitValue;
  switch (info.limitUnit) {
    case 1:
      return {Measure::Time, value * 60'000};
    case 2:
      return {Measure::Size, value << 20};
    case 4:
      return {Measure::Time, value * 3'600'000};
    case 5:
      return {Measure::Size, value << 30};
    default:
      return {Measure::Count, value};
  }
}

bool persistentIdIs(plist::Value playlist, std::uint64_t id) {
  std::optional<std::string_view> text = playlist.objectForKey("Playlist Persistent ID").text();
  if (!text || text->empty() || text->size() > 16) return false;
  std::uint64_t value = 0;
  for (char c : *text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value == id;
}

}  // namespace

PlaylistMembers::PlaylistMembers(const plist::Document& document, plist::Value playlists, double now, bool live,
                                 std::function<void(std::string_view)> warn)
    : document_(document),
      playlists_(playlists),
      now_(now),
      live_(live),
      warn_(std::move(warn)),
      smart_(playlists, document, now, warn_),
      lists_(playlists.count()) {}

const std::vector<std::int32_t>* PlaylistMembers::evaluated(std::size_t index) {
  if (!live_ || index >= lists_.size()) return nullptr;
  evaluate(index);
  Playlist& list = lists_[index];
  if (list.state == State::Evaluated) return &list.members;
  if (!list.why.empty() && !std::exchange(list.said, true)) {
    warn_("playlist " + std::string(smart_.nameOf(index)) + ": " + list.why + "; its stored tracks are listed");
  }
  return nullptr;
}

std::optional<std::string> PlaylistMembers::evaluate(std::size_t index) {
  Playlist& list = lists_[index];
  if (list.state == State::Evaluating) return std::string(smart_.nameOf(index));
  if (list.state != State::Waiting) return std::nullopt;
  if (!live_ || !smart_.isSmart(index)) {
    list.state = State::Stored;
    return std::nullopt;
  }
  list.state = State::Evaluating;
  ++evaluating_;
  std::optional<std::string> again;
  const SmartPlaylists::Written* written = smart_.writtenOf(index, true);
  if (written == nullptr) {
    list.why = smart_.failureOf(index);
  } else if (written->info.genius) {
    list.why = "it is a Genius list";
  } else {
    again = select(index, *written);
    if (again) list.why = "its rules reach playlist " + *again + " again";
  }
  --evaluating_;
  lists_[index].state = lists_[index].why.empty() ? State::Evaluated : State::Stored;
  return again;
}

std::optional<std::string> PlaylistMembers::select(std::size_t index, const SmartPlaylists::Written& written) {
  Playlist& list = lists_[index];
  if (written.unknownField) {
    list.why = "its rules name a field whose meaning is not known";
    return std::nullopt;
  }
  // The playlists its rules name are evaluated first; one of them on the
  // way here again is a cycle.
  for (std::uint64_t id : written.playlistsNamed) {
    std::optional<std::size_t> named = indexOfPersistentId(id);
    if (!named) continue;
    if (std::optional<std::string> again = evaluate(*named)) return again;
  }
  std::optional<WhereExpression> rules;
  if (!written.rules.empty()) {
    auto parsed = WhereExpression::parse(written.rules);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      lists_[index].why = "its rules cannot be evaluated: " + *error;
      return std::nullopt;
    }
    rules = std::move(std::get<WhereExpression>(parsed));
  }
  findMaster();
  MasterEntries entries(masterTracks_, masterIds_, *this);
  std::vector<std::size_t> places;
  if (rules) {
    WhereExpression::Matcher matcher = rules->matcher(document_, now_);
    for (std::size_t place = 0; place < masterTracks_.size(); ++place) {
      if (matcher.matches(entries, place)) places.push_back(place);
    }
  } else {
    places.resize(masterTracks_.size());
    for (std::size_t place = 0; place < places.size(); ++place) places[place] = place;
  }
  if (written.info.limited) {
    const ListingLimit limit = limitOf(written.info);
    const std::string keys = smartSelectionKeys(written.info);
    if (keys.empty()) {
      std::vector<std::size_t> kept = places;
      applyListingLimit(limit, kept, document_, entries);
      if (kept.size() < places.size()) {
        lists_[index].why = "it picks at random under a limit that cuts";
        return std::nullopt;
      }
    } else {
      std::get<SortKeys>(SortKeys::parse(keys)).sort(places, document_, entries);
      applyListingLimit(limit, places, document_, entries);
      std::sort(places.begin(), places.end());
    }
  }
  Playlist& evaluatedList = lists_[index];
  evaluatedList.members.reserve(places.size());
  for (std::size_t place : places) evaluatedList.members.push_back(masterIds_[place]);
  evaluatedList.held = evaluatedList.members;
  std::sort(evaluatedList.held.begin(), evaluatedList.held.end());
  evaluatedList.heldFound = true;
  return std::nullopt;
}

std::optional<std::size_t> PlaylistMembers::indexOfPersistentId(std::uint64_t id) const {
  for (std::size_t i = 0; i < playlists_.count(); ++i) {
    if (persistentIdIs(playlists_.objectAtIndex(i), id)) return i;
  }
  return std::nullopt;
}

const std::vector<std::int32_t>& PlaylistMembers::held(std::size_t index) {
  Playlist& list = lists_[index];
  // Outside an evaluation a smart playlist is evaluated here; within one,
  // those its rules name were evaluated before, and the others stand as
  // stored.
  if (evaluating_ == 0 && list.state == State::Waiting) evaluate(index);
  if (!list.heldFound && list.state != State::Evaluated) {
    list.heldFound = true;
    const std::uint32_t trackIdKey = document_.findKey("Track ID");
    for (const auto& item : playlists_.objectAtIndex(index).objectForKey("Playlist Items")) {
      if (std::optional<std::int32_t> id = trackIdOf(item.value, trackIdKey)) list.held.push_back(*id);
    }
    std::sort(list.held.begin(), list.held.end());
  }
  return list.held;
}

void PlaylistMembers::appendPlaylistsOf(std::int32_t trackID, ListingKey key, std::vector<std::string_view>& values) {
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    const std::vector<std::int32_t>& ids = held(i);
    if (!std::binary_search(ids.begin(), ids.end(), trackID)) continue;
    plist::Value playlist = playlists_.objectAtIndex(i);
    const char* name = key == ListingKey::Playlist ? "Name" : "Playlist Persistent ID";
    if (std::optional<std::string_view> text = playlist.objectForKey(name).text()) values.push_back(*text);
  }
}

void PlaylistMembers::findMaster() {
  if (std::exchange(masterFound_, true)) return;
  const std::uint32_t trackIdKey = document_.findKey("Track ID");
  const plist::Value tracks = document_.root().objectForKey("Tracks");
  std::unordered_map<std::int32_t, plist::Value> byId;
  std::vector<std::int32_t> fileOrder;
  for (const auto& entry : tracks) {
    std::optional<std::int32_t> id = trackIdOf(entry.value, trackIdKey);
    if (!id || !byId.emplace(*id, entry.value).second) continue;
    fileOrder.push_back(*id);
  }
  std::optional<std::size_t> master;
  for (std::size_t i = 0; i < playlists_.count() && !master; ++i) {
    plist::Value flag = playlists_.objectAtIndex(i).objectForKey("Master");
    if (flag.is(plist::Kind::Boolean) && flag.boolValue()) master = i;
  }
  if (master) {
    fileOrder.clear();
    for (const auto& item : playlists_.objectAtIndex(*master).objectForKey("Playlist Items")) {
      std::optional<std::int32_t> id = trackIdOf(item.value, trackIdKey);
      if (id && byId.count(*id) != 0) fileOrder.push_back(*id);
    }
  }
  for (std::int32_t id : fileOrder) {
    masterTracks_.push_back(byId[id]);
    masterIds_.push_back(id);
  }
}
