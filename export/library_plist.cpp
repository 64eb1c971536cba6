#include "export/library_plist.h"

#include <algorithm>
#include <utility>

#include "platform/ordered_batches.h"
#include "platform/parallel_slices.h"
#include "plist/track_id.h"

// A batch of track entries written apart, and what each entry lost, told
// where its bytes end.
struct LibraryPlist::WrittenTracks {
  struct Lost {
    std::size_t at;
    plist::Value entry;
    Loss loss;
  };
  std::string bytes;
  std::vector<Lost> losses;
};

LibraryPlist::LibraryPlist(plist::Value root, plist::XmlWriter& writer, Relocation relocation, Warning warning)
    : root_(root), writer_(writer), relocation_(std::move(relocation)), warning_(std::move(warning)) {}

void LibraryPlist::addTrack(plist::Value entry) { tracks_.push_back(Track{entry}); }

void LibraryPlist::addTrack(plist::Value entry, std::optional<std::int64_t> trackId, std::string_view location,
                            std::optional<std::string_view> relocated) {
  Track track{entry, trackId.value_or(0), kStands, 0, trackId ? IdFrom::Given : IdFrom::None};
  if (relocated) {
    std::size_t kept = 0;
    const std::size_t most = std::min({location.size(), relocated->size(), std::size_t{0xFFFF}});
    while (kept < most && location[location.size() - 1 - kept] == (*relocated)[relocated->size() - 1 - kept]) ++kept;
    track.head = headOf(relocated->substr(0, relocated->size() - kept));
    track.tailKept = static_cast<std::uint16_t>(kept);
  }
  tracks_.push_back(track);
}

std::uint32_t LibraryPlist::headOf(std::string_view head) {
  if (!heads_.empty() && *heads_.back() == head) return static_cast<std::uint32_t>(heads_.size() - 1);
  auto [at, added] = headIds_.try_emplace(std::string(head), static_cast<std::uint32_t>(heads_.size()));
  if (added) heads_.push_back(&at->first);
  return at->second;
}

// A track listed again is dropped, as is a value that is no entry of
// "Tracks"; the Track IDs of those written are gathered.
void LibraryPlist::keepEachTrackOnce() {
  const plist::Value tracks = root_.objectForKey("Tracks");
  std::vector<bool> listed(tracks.count());
  std::erase_if(tracks_, [&](const Track& track) {
    const std::optional<std::size_t> at = track.entry.indexIn(tracks);
    if (!at || listed[*at]) return true;
    listed[*at] = true;
    return false;
  });
  // The key of "Track ID" is found by text once, then by the id it has
  // throughout the document: hashing the text for every item cost more than
  // writing the item. Without a track that has it, no item is written.
  for (const Track& track : tracks_) {
    trackIdKey_ = track.entry.objectForKey("Track ID").keyId();
    if (trackIdKey_ != 0) break;
  }
  // Read on the threads where the entry tells: its first read waits on memory.
  const unsigned slices = workSlices(tracks_.size());
  std::vector<std::vector<std::int64_t>> ids(slices);
  forEachSlice(tracks_.size(), slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      const Track& track = tracks_[i];
      if (track.idFrom == IdFrom::Given) {
        ids[slice].push_back(track.trackId);
      } else if (track.idFrom == IdFrom::Entry) {
        if (std::optional<std::int64_t> id = plist::trackIdOf(track.entry, trackIdKey_)) ids[slice].push_back(*id);
      }
    }
  });
  for (const std::vector<std::int64_t>& part : ids) trackIds_.insert(trackIds_.end(), part.begin(), part.end());
  std::sort(trackIds_.begin(), trackIds_.end());
}

bool LibraryPlist::isWritten(plist::Value item) const {
  std::optional<std::int64_t> id = plist::trackIdOf(item, trackIdKey_);
  return id && std::binary_search(trackIds_.begin(), trackIds_.end(), *id);
}

void LibraryPlist::write(const std::vector<bool>& playlists) {
  keepEachTrackOnce();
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
        if (entry.key == "Music Folder" && entry.value.is(plist::Kind::Text))
          writeLocation(writer_, *entry.value.text(), EntryKind::Library, nullptr);
        else
          writer_.value(entry.value);
        tellLosses(EntryKind::Library, root_);
      }
    }
  }
  writer_.end();
  writer_.endDocument();
}

void LibraryPlist::writeTracks() {
  writer_.beginDictionary();
  if (const unsigned threads = listingThreads(tracks_.size()); threads != 0 && !relocation_) {
    writeTracksAtOnce(threads);
  } else {
    for (const Track& track : tracks_) {
      writer_.key(track.entry.key());
      writeEntry(writer_, track.entry, EntryKind::Track, &track);
      tellLosses(EntryKind::Track, track.entry);
    }
  }
  writer_.end();
}

// The entries in batches written on `threads` threads, placed in order with
// what each lost told where it would have been told.
void LibraryPlist::writeTracksAtOnce(unsigned threads) {
  auto make = [this](std::size_t first, std::size_t last, WrittenTracks& batch) {
    batch.bytes.clear();
    batch.losses.clear();
    plist::StringSink sink(batch.bytes);
    plist::XmlWriter writer(sink);
    writer.continueInside(writer_);
    for (std::size_t i = first; i < last; ++i) {
      writer.key(tracks_[i].entry.key());
      writeEntry(writer, tracks_[i].entry, EntryKind::Track, &tracks_[i]);
      const bool replaced = writer.replacedCharacters();
      const bool dropped = writer.droppedDates();
      if (!replaced && !dropped) continue;
      sink.drain();
      if (replaced) batch.losses.push_back({batch.bytes.size(), tracks_[i].entry, Loss::Character});
      if (dropped) batch.losses.push_back({batch.bytes.size(), tracks_[i].entry, Loss::Date});
    }
    sink.drain();
    return batch.bytes.size();
  };
  auto hand = [this](const WrittenTracks& batch) {
    std::size_t placed = 0;
    for (const WrittenTracks::Lost& lost : batch.losses) {
      writer_.append(std::string_view(batch.bytes).substr(placed, lost.at - placed));
      placed = lost.at;
      warning_(EntryKind::Track, lost.entry, lost.loss);
    }
    writer_.append(std::string_view(batch.bytes).substr(placed));
    return true;
  };
  forEachBatchInOrder<WrittenTracks>(tracks_.size(), threads, kListingBytesPerBatch, make, hand);
}

void LibraryPlist::writePlaylists(plist::Value playlists, const std::vector<bool>& chosen) {
  writer_.beginArray();
  std::size_t index = 0;
  for (const plist::Value::Entry& element : playlists) {
    std::size_t at = index++;
    if (at >= chosen.size() || !chosen[at] || !element.value.is(plist::Kind::Dictionary)) continue;
    writeEntry(writer_, element.value, EntryKind::Playlist);
    tellLosses(EntryKind::Playlist, element.value);
  }
  writer_.end();
}

// An entry whole, but a track's "Location" as relocated and a playlist's
// items only where their track is written.
void LibraryPlist::writeEntry(plist::XmlWriter& writer, plist::Value entry, EntryKind kind, const Track* track) {
  writer.beginDictionary();
  for (const plist::Value::Entry& field : entry) {
    writer.key(field.key, field.value.keyId());
    if (kind == EntryKind::Track && field.key == "Location" && field.value.is(plist::Kind::Text)) {
      writeLocation(writer, *field.value.text(), kind, track);
    } else if (kind == EntryKind::Playlist && field.key == "Playlist Items" && field.value.is(plist::Kind::Array)) {
      writer.beginArray();
      writeItems(writer, field.value);
      writer.end();
    } else {
      writer.value(field.value);
    }
  }
  writer.end();
}

// The items of a playlist whose track is written; a long playlist's in
// batches on several threads, as the tracks are, what they lost told with
// the playlist.
void LibraryPlist::writeItems(plist::XmlWriter& writer, plist::Value items) {
  const unsigned threads = listingThreads(items.count());
  if (threads == 0) {
    for (const plist::Value::Entry& item : items) {
      if (isWritten(item.value)) writer.value(item.value);
    }
    return;
  }
  struct WrittenItems {
    std::string bytes;
    bool replaced = false;
    bool dropped = false;
  };
  auto make = [&](std::size_t first, std::size_t last, WrittenItems& batch) {
    batch.bytes.clear();
    plist::StringSink sink(batch.bytes);
    plist::XmlWriter part(sink);
    part.continueInside(writer);
    for (std::size_t i = first; i < last; ++i) {
      const plist::Value item = items.objectAtIndex(i);
      if (isWritten(item)) part.value(item);
    }
    batch.replaced = part.replacedCharacters();
    batch.dropped = part.droppedDates();
    sink.drain();
    return batch.bytes.size();
  };
  auto hand = [&](const WrittenItems& batch) {
    writer.append(batch.bytes);
    itemsReplaced_ = itemsReplaced_ || batch.replaced;
    itemsDropped_ = itemsDropped_ || batch.dropped;
    return true;
  };
  forEachBatchInOrder<WrittenItems>(items.count(), threads, kListingBytesPerBatch, make, hand);
}

void LibraryPlist::tellLosses(EntryKind kind, plist::Value entry) {
  // Both sides are read, since each read clears what it tells.
  const bool entryReplaced = writer_.replacedCharacters();
  const bool entryDropped = writer_.droppedDates();
  const bool replaced = std::exchange(itemsReplaced_, false) || entryReplaced;
  const bool dropped = std::exchange(itemsDropped_, false) || entryDropped;
  if (replaced) warning_(kind, entry, Loss::Character);
  if (dropped) warning_(kind, entry, Loss::Date);
}

void LibraryPlist::writeLocation(plist::XmlWriter& writer, std::string_view location, EntryKind kind,
                                 const Track* track) {
  if (track == nullptr || track->head == kAsksRelocation) {
    std::optional<std::string> relocated = relocation_ ? relocation_(location, kind) : std::nullopt;
    writer.text(relocated ? *relocated : location);
  } else if (track->head == kStands) {
    writer.text(location);
  } else {
    std::string relocated = *heads_[track->head];
    relocated.append(location.substr(location.size() - std::min<std::size_t>(track->tailKept, location.size())));
    writer.text(relocated);
  }
}
