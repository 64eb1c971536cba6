#include "output/library_plist.h"

#include <algorithm>
#include <numeric>

namespace {

// The "Track ID" an entry or a playlist item names, when it is one.
std::optional<std::int64_t> trackIdOf(plist::Value dictionary) {
  plist::Value id = dictionary.objectForKey("Track ID");
  if (!id.is(plist::Kind::Integer) || id.isUnsigned()) return std::nullopt;
  return id.integer();
}

}  // namespace

LibraryPlist::LibraryPlist(plist::Value root, plist::XmlWriter& writer, Relocation relocation, Warning warning)
    : root_(root), writer_(writer), relocation_(std::move(relocation)), warning_(std::move(warning)) {}

void LibraryPlist::addTrack(std::string_view key, plist::Value entry) { tracks_.push_back(Track{key, entry}); }

// Sorting by key finds the repeats without hashing texts that a file chooses.
void LibraryPlist::keepFirstOfEachTrack() {
  std::vector<std::size_t> byKey(tracks_.size());
  std::iota(byKey.begin(), byKey.end(), 0);
  std::stable_sort(byKey.begin(), byKey.end(),
                   [this](std::size_t a, std::size_t b) { return tracks_[a].key < tracks_[b].key; });
  std::vector<bool> repeated(tracks_.size());
  for (std::size_t i = 1; i < byKey.size(); ++i) {
    if (tracks_[byKey[i]].key == tracks_[byKey[i - 1]].key) repeated[byKey[i]] = true;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    if (!repeated[i]) tracks_[kept++] = tracks_[i];
  }
  tracks_.resize(kept);
  for (const Track& track : tracks_) {
    if (std::optional<std::int64_t> id = trackIdOf(track.entry)) trackIds_.push_back(*id);
  }
  std::sort(trackIds_.begin(), trackIds_.end());
}

bool LibraryPlist::isWritten(plist::Value item) const {
  std::optional<std::int64_t> id = trackIdOf(item);
  return id && std::binary_search(trackIds_.begin(), trackIds_.end(), *id);
}

void LibraryPlist::write(const std::vector<bool>& playlists) {
  keepFirstOfEachTrack();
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
        if (entry.key == "Music Folder" && entry.value.is(plist::Kind::Text)) writeLocation(*entry.value.text());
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
    writer_.key(field.key);
    if (kind == EntryKind::Track && field.key == "Location" && field.value.is(plist::Kind::Text)) {
      writeLocation(*field.value.text());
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

void LibraryPlist::writeLocation(std::string_view location) {
  std::optional<std::string> relocated = relocation_(location);
  writer_.text(relocated ? *relocated : location);
}
