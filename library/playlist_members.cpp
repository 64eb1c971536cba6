/*
 * Works out the track IDs a playlist holds, by its smart rules or from its stored items, and
 * inverts them into a table that tells which playlists hold a track. evaluate() takes an entry
 * from Waiting through Evaluating to Evaluated or Stored; select() does the work between: it
 * evaluates the playlists the rules name, loads the master's tracks, matches them, applies the
 * limit and records the members. Rules may ask for a track's playlists in turn, and evaluating_
 * then decides which table answers. The caches are filled on demand without locks, so calls must
 * not overlap.
 */
#include "library/playlist_members.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "library/smart_rules_text.h"
#include "platform/parallel_slices.h"
#include "plist/track_id.h"
#include "query/library_zone.h"
#include "query/listing_limit.h"
#include "query/sort_keys.h"
#include "query/where_expression.h"

namespace {

// The "Track ID" of an item, where it fits the 32 bits tracks are named by.
std::optional<std::int32_t> trackId32Of(plist::Value item, std::uint32_t trackIdKey) {
  const std::optional<std::int64_t> id = plist::trackIdOf(item, trackIdKey);
  if (!id || *id < INT32_MIN || *id > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*id);
}

// The master playlist's tracks as the rules read them.
class MasterEntries final : public QueriedEntries {
 public:
  // Keeps references, so both vectors must outlive it. They run in parallel: a place names the
  // same track in each.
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
  // Time units are brought to one scale and size units to another: 2 under unit 4 gives 7,200,000,
  // as 120 does under unit 1, and 1 under unit 5 gives 1,073,741,824, as 1,024 does under unit 2.
  // A unit without a case limits the number of tracks.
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

// The first place of each ID among a list of IDs. A player's IDs lie close
// together: a table of them, else the places sorted by ID.
class EntryIndex {
 public:
  explicit EntryIndex(const std::vector<std::int32_t>& ids) : ids_(ids) {
    if (ids.empty()) return;
    auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    lowest_ = *low;
    // Taken in 64 bits, as the distance between two 32-bit IDs may not fit in 32.
    const std::int64_t span = static_cast<std::int64_t>(*high) - *low + 1;
    // The table may have up to 16 slots an ID: 1,000 IDs from 5,000 to 20,999 span 16,000 and get
    // a table, while a highest ID of 21,000 makes the span 16,001 and the places are sorted
    // instead. One stray ID thus cannot make the table huge.
    if (span <= 16 * static_cast<std::int64_t>(ids.size())) {
      table_.assign(static_cast<std::size_t>(span), kNone);
      // Filled from the back, so that of several places with the same ID the first is written last
      // and stays.
      for (std::size_t i = ids.size(); i-- > 0;)
        table_[static_cast<std::size_t>(ids[i] - lowest_)] = static_cast<std::uint32_t>(i);
      return;
    }
    sorted_.resize(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) sorted_[i] = static_cast<std::uint32_t>(i);
    // Stable, so that equal IDs keep their places in order and the lower bound in find() lands on
    // the first, as the table does.
    std::stable_sort(sorted_.begin(), sorted_.end(), [&](std::uint32_t a, std::uint32_t b) { return ids[a] < ids[b]; });
  }

  std::optional<std::size_t> find(std::int32_t id) const {
    // An empty table means the sorted places serve. For an empty list of IDs both are empty, and
    // the search below ends at once with nothing.
    if (!table_.empty()) {
      const std::int64_t at = static_cast<std::int64_t>(id) - lowest_;
      if (at < 0 || at >= static_cast<std::int64_t>(table_.size()) || table_[static_cast<std::size_t>(at)] == kNone) {
        return std::nullopt;
      }
      return table_[static_cast<std::size_t>(at)];
    }
    auto found = std::lower_bound(sorted_.begin(), sorted_.end(), id,
                                  [this](std::uint32_t place, std::int32_t wanted) { return ids_[place] < wanted; });
    if (found == sorted_.end() || ids_[*found] != id) return std::nullopt;
    return *found;
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  const std::vector<std::int32_t>& ids_;
  std::int32_t lowest_ = 0;
  std::vector<std::uint32_t> table_;   // by ID less the lowest
  std::vector<std::uint32_t> sorted_;  // places, by ID
};

// Reads the text as a hexadecimal number, so that case and leading zeros do not matter: "00ff" and
// "FF" both give 255. Sixteen digits fill the 64 bits; longer or empty text, or any other
// character, gives nothing.
std::optional<std::uint64_t> persistentIdOf(plist::Value playlist) {
  std::optional<std::string_view> text = playlist.objectForKey("Playlist Persistent ID").text();
  if (!text || text->empty() || text->size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : *text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

// Members are initialized in the order the class declares them: document_ refers to what shared_
// holds, and smart_ is given warn_ after the move into it. Reordering the declarations would break
// this.
PlaylistMembers::PlaylistMembers(std::shared_ptr<const plist::Document> document, plist::Value playlists, double now,
                                 bool live, std::function<void(std::string_view)> warn)
    : shared_(std::move(document)),
      document_(*shared_),
      playlists_(playlists),
      now_(now),
      live_(live),
      warn_(std::move(warn)),
      smart_(playlists, document_, now, warn_) {}

const std::vector<std::int32_t>* PlaylistMembers::evaluated(std::size_t index) {
  // Other playlists hold what they store, and need no entry of their own.
  if (!live_ || index >= playlists_.count() || !smart_.isSmart(index)) return nullptr;
  // The result is not needed here: at the outermost call no playlist is being evaluated further
  // up, and the state tells how it went.
  evaluate(index);
  Playlist& list = lists_[index];
  if (list.state == State::Evaluated) return &list.members;
  if (!list.why.empty() && !std::exchange(list.said, true)) {
    warn_("playlist " + std::string(smart_.nameOf(index)) + ": " + list.why + "; its stored tracks are listed");
  }
  return nullptr;
}

// Gives `index` back when the entry is already being evaluated, which is how a cycle shows. An
// entry that is done, or is not to be evaluated, gives nothing and is left alone.
std::optional<std::size_t> PlaylistMembers::evaluate(std::size_t index) {
  if (!live_ || !smart_.isSmart(index)) return std::nullopt;
  Playlist& list = lists_[index];
  if (list.state == State::Evaluating) return index;
  if (list.state != State::Waiting) return std::nullopt;
  list.state = State::Evaluating;
  // From here until the count drops again, held() starts no evaluations of its own and
  // appendPlaylistsOf() uses the evaluation's table.
  ++evaluating_;
  std::optional<std::size_t> again;
  const SmartPlaylists::Written* written = smart_.writtenOf(index, true);
  if (written == nullptr) {
    list.why = smart_.failureOf(index);
  } else if (written->info.genius) {
    list.why = "it is a Genius list";
  } else {
    again = select(index, *written);
    if (again) list.why = "its rules reach playlist " + std::string(smart_.nameOf(*again)) + " again";
  }
  --evaluating_;
  // An empty `why` is what counts as success, so each way select() gives up has to leave a reason,
  // there or through the cycle it returns.
  lists_[index].state = lists_[index].why.empty() ? State::Evaluated : State::Stored;
  // The cycle closes here: the playlists that led here go on.
  if (again == index) return std::nullopt;
  return again;
}

// Gives the playlist that closes a cycle, if one does. Nothing is returned both on success and on
// failure; the two differ by `why`.
std::optional<std::size_t> PlaylistMembers::select(std::size_t index, const SmartPlaylists::Written& written) {
  Playlist& list = lists_[index];
  if (written.unknownField) {
    list.why = "its rules name a field whose meaning is not known";
    return std::nullopt;
  }
  // The playlists its rules name are evaluated first; one of them on the
  // way here again is a cycle.
  for (std::uint64_t id : written.playlistsNamed) {
    std::optional<std::size_t> named = indexOfPersistentId(id);
    // A persistent ID that no entry has is passed over: there is nothing to evaluate first, and
    // the rules are still matched.
    if (!named) continue;
    if (std::optional<std::size_t> again = evaluate(*named)) return again;
  }
  // Has to follow the loop above: evaluations nested in it may have filled the table before the
  // last of the named playlists was evaluated.
  evaluationHoldersFound_ = false;
  std::optional<WhereExpression> rules;
  if (!written.rules.empty()) {
    auto parsed = WhereExpression::parse(written.rules);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      lists_[index].why = "its rules cannot be evaluated: " + *error;
      return std::nullopt;
    }
    rules = std::move(std::get<WhereExpression>(parsed));
  }
  // Must run before the slices start, as they read the master's vectors without locks, and before
  // zoneOffset() below, as it passes on the zone it finds.
  findMaster();
  MasterEntries entries(masterTracks_, masterIds_, *this);
  std::vector<std::size_t> places;
  if (rules) {
    // On the reading cores, unless a rule asks which playlists hold a track:
    // those are found as they are asked for.
    const std::size_t count = masterTracks_.size();
    // Asking for a track's playlists fills the holders table and may add to lists_, which several
    // slices must not do at once; such rules therefore run in one slice.
    const unsigned slices = namesPlaylists(rules->keys()) ? 1 : workSlices(count);
    const std::int64_t zone = smart_.zoneOffset();
    std::vector<std::vector<std::size_t>> selected(slices);
    forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
      // Entries and matcher are made anew for each slice, so that no two slices share one.
      MasterEntries sliceEntries(masterTracks_, masterIds_, *this);
      WhereExpression::Matcher matcher = rules->matcher(document_, now_);
      matcher.useZoneOffset(zone);
      for (std::size_t place = first; place < last; ++place) {
        // The master's tracks lie anywhere in the document: their values are
        // fetched eight tracks ahead.
        if (place + 8 < last) masterTracks_[place + 8].prefetchEntries();
        if (matcher.matches(sliceEntries, place)) selected[slice].push_back(place);
      }
    });
    // Joined by slice number, not in the order the slices finish.
    for (const std::vector<std::size_t>& part : selected) places.insert(places.end(), part.begin(), part.end());
  } else {
    places.resize(masterTracks_.size());
    for (std::size_t place = 0; place < places.size(); ++place) places[place] = place;
  }
  if (written.info.limited) {
    const ListingLimit limit = limitOf(written.info);
    const std::string keys = smartSelectionKeys(written.info);
    if (keys.empty()) {
      // Without selection keys the choice is random and cannot be repeated, but that matters only
      // if the limit drops something. Under a limit of 25 tracks, 20 matches all stay and the
      // result is exact; with 30 the stored items stand. The limit is tried on a copy to find out.
      std::vector<std::size_t> kept = places;
      applyListingLimit(limit, kept, document_, entries);
      if (kept.size() < places.size()) {
        lists_[index].why = "it picks at random under a limit that cuts";
        return std::nullopt;
      }
    } else {
      // The keys decide which tracks come first and so survive the limit; sorting the places
      // afterwards restores master order. std::get throws if the keys do not parse, so
      // smartSelectionKeys() must give keys that SortKeys accepts.
      std::get<SortKeys>(SortKeys::parse(keys)).sort(places, document_, entries);
      applyListingLimit(limit, places, document_, entries);
      std::sort(places.begin(), places.end());
    }
  }
  Playlist& evaluatedList = lists_[index];
  evaluatedList.members.reserve(places.size());
  for (std::size_t place : places) evaluatedList.members.push_back(masterIds_[place]);
  // This replaces any stored items that held() cached while the entry was still waiting or being
  // evaluated.
  evaluatedList.held = evaluatedList.members;
  std::sort(evaluatedList.held.begin(), evaluatedList.held.end());
  evaluatedList.heldFound = true;
  return std::nullopt;
}

std::optional<std::size_t> PlaylistMembers::indexOfPersistentId(std::uint64_t id) {
  // Read once: every rule that names a playlist looks it up here.
  if (!std::exchange(persistentIdsFound_, true)) {
    for (std::size_t i = 0; i < playlists_.count(); ++i) {
      if (std::optional<std::uint64_t> value = persistentIdOf(playlists_.objectAtIndex(i))) {
        persistentIds_.emplace_back(*value, i);
      }
    }
    // Stable, so that of entries sharing a persistent ID the first in the file is found.
    std::stable_sort(persistentIds_.begin(), persistentIds_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  auto found = std::lower_bound(persistentIds_.begin(), persistentIds_.end(), id,
                                [](const auto& entry, std::uint64_t wanted) { return entry.first < wanted; });
  if (found == persistentIds_.end() || found->first != id) return std::nullopt;
  return found->second;
}

const std::vector<std::int32_t>& PlaylistMembers::held(std::size_t index) {
  Playlist& list = lists_[index];
  // Outside an evaluation a smart playlist is evaluated here; within one,
  // those its rules name were evaluated before, and the others stand as
  // stored.
  if (evaluating_ == 0 && list.state == State::Waiting) evaluate(index);
  // Stored items are read at most once. For an entry still waiting they are provisional: a later
  // evaluation that succeeds writes over them.
  if (!list.heldFound && list.state != State::Evaluated) {
    list.heldFound = true;
    const std::uint32_t trackIdKey = document_.findKey("Track ID");
    for (const auto& item : playlists_.objectAtIndex(index).objectForKey("Playlist Items")) {
      if (std::optional<std::int32_t> id = trackId32Of(item.value, trackIdKey)) list.held.push_back(*id);
    }
    // findHolders() relies on this order to see repeated IDs side by side.
    std::sort(list.held.begin(), list.held.end());
  }
  return list.held;
}

void PlaylistMembers::appendPlaylistsOf(std::int32_t trackID, ListingKey key, std::vector<std::string_view>& values) {
  const char* name = key == ListingKey::Playlist ? "Name" : "Playlist Persistent ID";
  auto append = [&](std::size_t index) {
    if (std::optional<std::string_view> text = playlists_.objectAtIndex(index).objectForKey(name).text()) {
      values.push_back(*text);
    }
  };
  // Within an evaluation the playlists not yet evaluated stand as stored.
  Holders& holders = evaluating_ != 0 ? evaluationHolders_ : holders_;
  if (!std::exchange(evaluating_ != 0 ? evaluationHoldersFound_ : holdersFound_, true)) findHolders(holders);
  // Place 0 is the lowest there is, so the search lands on the track's first pair: among (7, 2),
  // (7, 5) and (9, 0), track 7 starts at (7, 2) and the loop stops at (9, 0).
  auto first = std::lower_bound(holders.begin(), holders.end(), std::pair<std::int32_t, std::size_t>(trackID, 0));
  for (auto it = first; it != holders.end() && it->first == trackID; ++it) append(it->second);
}

void PlaylistMembers::findHolders(Holders& holders) {
  holders.clear();
  for (std::size_t i = 0; i < playlists_.count(); ++i) {
    const std::vector<std::int32_t>& ids = held(i);
    for (std::size_t j = 0; j < ids.size(); ++j) {
      // A playlist that holds a track twice is entered once, so its name is not given twice.
      if (j == 0 || ids[j] != ids[j - 1]) holders.emplace_back(ids[j], i);
    }
  }
  std::sort(holders.begin(), holders.end());
}

void PlaylistMembers::findMaster() {
  if (std::exchange(masterFound_, true)) return;
  const std::uint32_t trackIdKey = document_.findKey("Track ID");
  // The track entries lie all over a large document: they are read on the
  // reading cores, each slice's into its place.
  const plist::Value tracks = document_.root().objectForKey("Tracks");
  const std::size_t count = tracks.count();
  std::vector<std::int32_t> ids(count);
  std::vector<plist::Value> entries(count);
  std::vector<std::uint8_t> hasId(count);  // not vector<bool>: the slices write it at once
  // The library's zone is found on the way, for `in last`.
  const unsigned slices = workSlices(count);
  // One finder a slice, so that the slices share none; they are joined once all are done.
  std::vector<ZoneFinder> zones(slices, ZoneFinder(document_, now_));
  forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      if (i + 8 < last) tracks.valueOfEntryAt(i + 8).prefetchEntries();
      entries[i] = tracks.valueOfEntryAt(i);
      zones[slice].offer(entries[i]);
      std::optional<std::int32_t> id = trackId32Of(entries[i], trackIdKey);
      // The 0 merely fills the slot. It could also be a real ID, so hasId is what tells the two
      // apart.
      ids[i] = id.value_or(0);
      hasId[i] = id ? 1 : 0;
    }
  });
  for (std::size_t i = 1; i < zones.size(); ++i) zones[0].join(zones[i]);
  smart_.knowZoneOffset(zones[0].offset());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!hasId[i]) continue;
    // Closes the gaps in place: `kept` never passes `i`, so nothing is overwritten before it is
    // read.
    ids[kept] = ids[i];
    entries[kept++] = entries[i];
  }
  ids.resize(kept);
  entries.resize(kept);
  std::optional<std::size_t> master;
  for (std::size_t i = 0; i < playlists_.count() && !master; ++i) {
    plist::Value flag = playlists_.objectAtIndex(i).objectForKey("Master");
    if (flag.is(plist::Kind::Boolean) && flag.boolValue()) master = i;
  }
  if (!master) {
    masterIds_ = std::move(ids);
    masterTracks_ = std::move(entries);
    return;
  }
  // The index refers to `ids`, which must therefore stay unmoved and unchanged while it is
  // searched.
  const EntryIndex index(ids);
  for (const auto& item : playlists_.objectAtIndex(*master).objectForKey("Playlist Items")) {
    std::optional<std::int32_t> id = trackId32Of(item.value, trackIdKey);
    std::optional<std::size_t> at = id ? index.find(*id) : std::nullopt;
    // Items without a usable ID, or whose ID no track entry has, are dropped from both vectors
    // alike, which keeps them parallel. A track the master lists twice stays twice.
    if (!at) continue;
    masterIds_.push_back(*id);
    masterTracks_.push_back(entries[*at]);
  }
}
