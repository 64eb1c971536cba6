#include "output/library_plist.h"

#include <algorithm>
#include <numeric>

LibraryPlist::LibraryPlist(plist::Value root, plist::XmlWriter& writer, Relocation relocation, Warning warning)
    : root_(root), writer_(writer), relocation_(std::move(relocation)), warning_(std::move(warning)) {}

void LibraryPlist::addTrack(plist::Value entry) { tracks_.push_back(Track{entry, {}, false}); }

// The key of each listed track, found in one walk of "Tracks" over the
// listed values ordered by their identity; a track listed again is dropped.
void LibraryPlist::findKeysOfTracks() {
  std::vector<std::size_t> byIdentity(tracks_.size());
  std::iota(byIdentity.begin(), byIdentity.end(), 0);
  auto identity = [this](std::size_t place) { return tracks_[place].entry.identityHash(); };
  std::stable_sort(byIdentity.begin(), byIdentity.end(),
                   [&](std::size_t a, std::size_t b) { return identity(a) < identity(b); });
  for (const plist::Value::Entry& entry : root_.objectForKey("Tracks")) {
    std::size_t hash = entry.value.identityHash();
    auto at = std::lower_bound(byIdentity.begin(), byIdentity.end(), hash,
                               [&](std::size_t place, std::size_t value) { return identity(place) < value; });
    // The first listing of the entry takes the key; later ones keep none.
    for (; at != byIdentity.end() && identity(*at) == hash; ++at) {
      if (tracks_[*at].entry.isSameValue(entry.value)) {
        tracks_[*at].key = entry.key;
        tracks_[*at].found = true;
        break;
      }
    }
  }
  std::erase_if(tracks_, [](const Track& track) { return !track.found; });
  for (const Track& track : tracks_) {
    if (std::optional<std::int64_t> id = trackIdOf(track.entry)) trackIds_.push_back(*id);
  }
  std::sort(trackIds_.begin(), trackIds_.end());
}

// The "Track ID" an entry or a playlist item names, when it is one. Its key
// is found by text once, then by the id it has throughout the document:
// hashing the text for every item cost more than writing the item.
std::optional<std::int64_t> LibraryPlist::trackIdOf(plist::Value dictionary) {
  plist::Value id;
  if (trackIdKey_ == 0) {
    id = dictionary.objectForKey("Track ID");
    trackIdKey_ = id.keyId();
  } else if (dictionary.is(plist::Kind::Dictionary)) {
    for (const plist::Value::Entry& entry : dictionary) {
      if (entry.value.keyId() == trackIdKey_) {
        id = entry.value;
        break;
      }
    }
  }
  if (!id.is(plist::Kind::Integer) || id.isUnsigned()) return std::nullopt;
  return id.integer();
}

bool LibraryPlist::isWritten(plist::Value item) {
  std::optional<std::int64_t> id = trackIdOf(item);
  return id && std::binary_search(trackIds_.begin(), trackIds_.end(), *id);
}

void LibraryPlist::write(const std::vector<bool>& playlists) {
  findKeysOfTracks();
  writer_.beginDocument();
  writer_.beginDictionary();
  // A root that is no dictionary holds no library.
  if (root_.is(plist::Kind::Dictionary)) {
    for (const plist::Value::Entry& entry : root_) {
      writer_.key(entry.key);
      if (entry.key == "Tracks") {
        writeTracks();
      } else if (entry.key == "Playlists") {
        writePlaylists(entry.value, playlists);
      } else {
        if (entry.key == "Music Folder" && entry.value.is(plist::Kind::Text)) writeLocation(*entry.value.text(), EntryKind::Library);
        else writer_.value(entry.value);
        tellLosses(EntryKind::Library, root_);
      }
    }
  }
  writer_.end();
  writer_.endDocument();
}

void LibraryPlist::writeTracks() {
  writer_.beginDictionary();
  for (const Track& track : tracks_) {
    writer_.key(track.key);
    writeEntry(track.entry, EntryKind::Track);
  }
  writer_.end();
}

void LibraryPlist::writePlaylists(plist::Value playlists, const std::vector<bool>& chosen) {
  writer_.beginArray();
  std::size_t index = 0;
  for (const plist::Value::Entry& element : playlists) {
    std::size_t at = index++;
    if (at >= chosen.size() || !chosen[at] || !element.value.is(plist::Kind::Dictionary)) continue;
    writeEntry(element.value, EntryKind::Playlist);
  }
  writer_.end();
}

// An entry whole, but a track's "Location" as relocated and a playlist's
// items only where their track is written.
void LibraryPlist::writeEntry(plist::Value entry, EntryKind kind) {
  writer_.beginDictionary();
  for (const plist::Value::Entry& field : entry) {
    writer_.key(field.key, field.value.keyId());
    if (kind == EntryKind::Track && field.key == "Location" && field.value.is(plist::Kind::Text)) {
      writeLocation(*field.value.text(), kind);
    } else if (kind == EntryKind::Playlist && field.key == "Playlist Items" && field.value.is(plist::Kind::Array)) {
      writer_.beginArray();
      for (const plist::Value::Entry& item : field.value) {
        if (isWritten(item.value)) writer_.value(item.value);
      }
      writer_.end();
    } else {
      writer_.value(field.value);
    }
  }
  writer_.end();
  tellLosses(kind, entry);
}

void LibraryPlist::tellLosses(EntryKind kind, plist::Value entry) {
  if (writer_.replacedCharacters()) warning_(kind, entry, Loss::Character);
  if (writer_.droppedDates()) warning_(kind, entry, Loss::Date);
}

void LibraryPlist::writeLocation(std::string_view location, EntryKind kind) {
  std::optional<std::string> relocated = relocation_(location, kind);
  writer_.text(relocated ? *relocated : location);
}
