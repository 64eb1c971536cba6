#include "export/library_plist_listing.h"

#include "export/file_url.h"
#include "plist/plist_scalar_text.h"
#include "query/track_path.h"

namespace {

// "Track ID" or "Playlist ID" as %{KEY} prints it.
std::string idOf(plist::Value entry, const char* key) {
  std::string id;
  plist::Value value = entry.objectForKey(key);
  if (value.is(plist::Kind::Integer)) plist::appendInteger(id, value.integer(), value.isUnsigned());
  return id;
}

// A location a rewrite moves to a file: URL again.
bool isFileScheme(std::string_view location) { return location.starts_with("file:"); }

}  // namespace

LibraryPlistListing::LibraryPlistListing(StandardOutput& out, PathRewrite rewrite)
    : QXiTunesListingForm(out), rewrite_(rewrite), folderRewrite_(std::move(rewrite)), writer_(out) {}

void LibraryPlistListing::readDocument(const plist::Document& document) {
  // Only the Music Folder asks: a track's location is moved as it is listed.
  // A file: location whose path was moved is a file: URL again; every other
  // stands as it is.
  LibraryPlist::Relocation relocation;
  if (rewrite_.active()) {
    relocation = [this](std::string_view location, LibraryPlist::EntryKind) -> std::optional<std::string> {
      if (!isFileScheme(location)) return std::nullopt;
      std::string path = locationPath(location);
      if (!folderRewrite_.apply(path)) return std::nullopt;
      return fileUrl(path, location);
    };
  }
  library_.emplace(document.root(), writer_, std::move(relocation),
                   [this](LibraryPlist::EntryKind kind, plist::Value entry, LibraryPlist::Loss loss) {
                     tellLoss(kind, entry, loss);
                   });
}

// The location is decoded and moved once, here: the track is left out before
// the document is written, and the document takes the URL found now.
void LibraryPlistListing::writeTrack(const QXiTunesTrack& track) {
  if (!rewrite_.active() || readTrackPath(track, &rewrite_, path_) != TrackPath::Moved) {
    library_->addTrack(track.loadedDictionary(), track.itemTrackID(), {}, std::nullopt);
    return;
  }
  if (holdsParentSegment(std::string_view(path_).substr(rewrite_.to().size()))) {
    out_.note("track " + std::to_string(track.trackID()) + ": its path climbs out of -pathto; left out");
    return;
  }
  const std::string_view location = *track.trackPathURL();
  std::optional<std::string> relocated;
  if (isFileScheme(location)) relocated = fileUrl(path_, location);
  library_->addTrack(track.loadedDictionary(), track.itemTrackID(), location, relocated);
}

void LibraryPlistListing::writeLibrary(const std::vector<bool>& playlists) { library_->write(playlists); }

void LibraryPlistListing::writeEnd() { noteUnmatchedPrefix(out_, rewrite_); }

void LibraryPlistListing::tellLoss(LibraryPlist::EntryKind kind, plist::Value entry, LibraryPlist::Loss loss) {
  std::string message = kind == LibraryPlist::EntryKind::Track      ? "track " + idOf(entry, "Track ID")
                        : kind == LibraryPlist::EntryKind::Playlist ? "playlist " + idOf(entry, "Playlist ID")
                                                                    : std::string("the library's top level");
  message += loss == LibraryPlist::Loss::Character ? ": a text holds a character XML cannot carry; written as U+FFFD"
                                                   : ": a date has no form XML can carry; left out";
  out_.note(message);
}
