// The library file again (--plist): the listed tracks and the chosen
// playlists, every other top-level value as it was, in the layout the player
// writes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/seeded_hash.h"
#include "plist/plist_value.h"
#include "plist/plist_xml_writer.h"

class LibraryPlist {
 public:
  // Library: a top-level value other than the tracks and playlists; the
  // entry is then the root.
  enum class EntryKind : std::uint8_t { Track, Playlist, Library };
  // The location a track's "Location" (or, of the Library kind, the "Music
  // Folder") is written as, or nothing to write it as it stands. Empty when
  // every location stands: the tracks of a large listing are then written
  // on several threads.
  using Relocation = std::function<std::optional<std::string>(std::string_view location, EntryKind kind)>;
  // What an entry lost on the way, said once per entry: a text held a
  // character XML cannot carry (written as U+FFFD), or a date had no XML form
  // (left out with its key).
  enum class Loss : std::uint8_t { Character, Date };
  using Warning = std::function<void(EntryKind kind, plist::Value entry, Loss loss)>;

  LibraryPlist(plist::Value root, plist::XmlWriter& writer, Relocation relocation, Warning warning);

  // A listed track, an entry of the root's "Tracks"; a track listed again is
  // written once, where it was first listed.
  void addTrack(plist::Value entry);
  // The same, from a caller that read the track already: `trackId`, the
  // Track ID its playlists' items name it by, and `relocated`, what its
  // "Location" `location` is written as (nothing: as it stands). The
  // relocation is not asked for such a track.
  void addTrack(plist::Value entry, std::optional<std::int64_t> trackId, std::string_view location,
                std::optional<std::string_view> relocated);

  // The whole document. `playlists` tells, by index in "Playlists", which to
  // write (those chosen and the folders they sit in); each keeps the items
  // whose track is written. Elements that are no dictionaries are dropped.
  void write(const std::vector<bool>& playlists);

 private:
  // How a track's ID and location are written, kept in 32 bytes: a listing
  // holds one per track. A relocated location is kept as a head that most
  // tracks share (the new folder's URL) and the length of the tail it keeps
  // of the location.
  enum class IdFrom : std::uint8_t { Entry, Given, None };
  static constexpr std::uint32_t kAsksRelocation = 0xFFFFFFFF;
  static constexpr std::uint32_t kStands = 0xFFFFFFFE;
  struct Track {
    plist::Value entry;
    std::int64_t trackId = 0;
    std::uint32_t head = kAsksRelocation;  // in heads_, or one of the two above
    std::uint16_t tailKept = 0;
    IdFrom idFrom = IdFrom::Entry;
  };
  static_assert(sizeof(Track) <= 32);
  std::uint32_t headOf(std::string_view head);
  void keepEachTrackOnce();
  struct WrittenTracks;
  void writeTracks();
  void writeTracksAtOnce(unsigned threads);
  void writePlaylists(plist::Value playlists, const std::vector<bool>& chosen);
  void writeEntry(plist::XmlWriter& writer, plist::Value entry, EntryKind kind, const Track* track = nullptr);
  void writeLocation(plist::XmlWriter& writer, std::string_view location, EntryKind kind, const Track* track);
  void tellLosses(EntryKind kind, plist::Value entry);
  void writeItems(plist::XmlWriter& writer, plist::Value items);
  bool isWritten(plist::Value item) const;

  plist::Value root_;
  plist::XmlWriter& writer_;
  Relocation relocation_;
  Warning warning_;
  std::vector<Track> tracks_;                                                      // as listed, then each once
  std::vector<const std::string*> heads_;                                          // by index, the keys of headIds_
  std::unordered_map<std::string, std::uint32_t, plist::SeededTextHash> headIds_;  // each head once
  std::vector<std::int64_t> trackIds_;                                             // of the tracks written, sorted
  std::uint32_t trackIdKey_ = 0;  // the key id of "Track ID", once found
  // What the items of the playlist being written lost in batches of their
  // own, told with the playlist.
  bool itemsReplaced_ = false;
  bool itemsDropped_ = false;
};
