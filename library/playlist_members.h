// The tracks each playlist entry holds: its stored items, or, for a smart
// playlist under --live, what its rules select now, each evaluated once a
// run; and the playlists that hold a track, for the `playlist` and
// `playlistid` keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/smart_playlists.h"
#include "plist/plist_value.h"
#include "query/query_key.h"

class PlaylistMembers {
 public:
  // `playlists` is the file's "Playlists". `live` evaluates the smart
  // playlists; `warn` is told, once a playlist, why one holds its stored
  // items instead.
  // The members keep a share of the document.
  PlaylistMembers(std::shared_ptr<const plist::Document> document, plist::Value playlists, double now, bool live,
                  std::function<void(std::string_view)> warn);

  const plist::Document* document() const { return shared_.get(); }

  // The Track IDs that entry `index` holds as its rules select them now, in
  // master order; nothing where it holds its stored items: it is no smart
  // playlist, the run is not live, or it cannot be evaluated, which is said.
  const std::vector<std::int32_t>* evaluated(std::size_t index);

  // The names (or persistent IDs) of the playlist entries that hold the
  // track of `trackID`, in file order.
  void appendPlaylistsOf(std::int32_t trackID, ListingKey key, std::vector<std::string_view>& values);

  SmartPlaylists& smart() { return smart_; }

 private:
  enum class State : std::uint8_t { Waiting, Evaluating, Evaluated, Stored };
  struct Playlist {
    State state = State::Waiting;
    std::vector<std::int32_t> members;  // evaluated, in master order
    std::string why;                    // why the stored items stand
    bool said = false;
    std::vector<std::int32_t> held;  // sorted: the members, or the stored items once found
    bool heldFound = false;
  };
  // Evaluates entry `index` unless done; gives the playlist its rules reach
  // a second time, where they do and that playlist is being evaluated
  // further up: the playlists of a cycle keep their stored tracks, and
  // those that only name one of them are evaluated still.
  std::optional<std::size_t> evaluate(std::size_t index);
  std::optional<std::size_t> select(std::size_t index, const SmartPlaylists::Written& written);
  std::optional<std::size_t> indexOfPersistentId(std::uint64_t id);
  const std::vector<std::int32_t>& held(std::size_t index);
  void findMaster();

  std::shared_ptr<const plist::Document> shared_;
  const plist::Document& document_;
  plist::Value playlists_;
  double now_;
  bool live_;
  std::function<void(std::string_view)> warn_;
  SmartPlaylists smart_;
  // By index, made when first asked for; a reference to one stays valid
  // while others are made, as an evaluation reaches them.
  std::unordered_map<std::size_t, Playlist> lists_;
  int evaluating_ = 0;  // evaluations under way
  // The master playlist's tracks (every track entry without one), in its order.
  bool masterFound_ = false;
  std::vector<plist::Value> masterTracks_;
  std::vector<std::int32_t> masterIds_;
  // The entries' persistent IDs with their places, by ID, the first place first.
  bool persistentIdsFound_ = false;
  std::vector<std::pair<std::uint64_t, std::size_t>> persistentIds_;
  // Each track ID with the places of the playlists that hold it, by ID, in
  // file order: a track's playlists are then found without a walk of every
  // playlist. Found once outside an evaluation, and within one anew for
  // each, as the playlists its rules name were evaluated just before.
  using Holders = std::vector<std::pair<std::int32_t, std::size_t>>;
  void findHolders(Holders& holders);
  bool holdersFound_ = false, evaluationHoldersFound_ = false;
  Holders holders_, evaluationHolders_;
};
