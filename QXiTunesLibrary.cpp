#include "QXiTunesLibrary.h"

#include <fnmatch.h>
#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/plist_reader.h"

namespace {

constexpr const char* kLibraryFileInHome = "/Music/iTunes/iTunes Music Library.xml";

// $HOME, or the user's entry in the password database when HOME is unset or
// empty; without a trailing separator.
std::optional<std::string> homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir == '\0') return std::nullopt;
    home = entry->pw_dir;
  }
  std::string path(home);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

const char* cString(QXiTunesTrack::Text text) { return text ? text->data() : ""; }

// A track without a genre is matched as the empty text.
bool passes(const QXiTunesTrack& track, const QXiTunesListingParameters& params) {
  return QXiTunesLibrary::stringMatchesPattern(cString(track.trackName()), params.name.c_str()) &&
         QXiTunesLibrary::stringMatchesPattern(cString(track.trackGenre()), params.genre.c_str()) &&
         QXiTunesLibrary::stringMatchesPattern(cString(track.trackArtist()), params.artist.c_str()) &&
         (params.tid == -1 || track.trackID() == params.tid) &&
         (params.purchased == -1 || track.trackPurchased() == (params.purchased == 1));
}

// "(%d)\t %s - %s \n" with the ID, the name and the artist.
void appendLine(std::string& out, const QXiTunesTrack& track) {
  char id[16];
  char* idEnd = std::to_chars(id, id + sizeof id, track.trackID()).ptr;
  out += '(';
  out.append(id, idEnd);
  out += ")\t ";
  out += track.trackName().value_or("");
  out += " - ";
  out += track.trackArtist().value_or("");
  out += " \n";
}

bool writeBlock(std::string& block) {
  bool written = std::fwrite(block.data(), 1, block.size(), stdout) == block.size();
  block.clear();
  return written;
}

// The lines go to stdout in large blocks: a formatted write per line would
// cost more than the query itself.
void writeLines(const QXiTunesLibrary::TrackArray& tracks) {
  constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
  std::string block;
  block.reserve(kBlockBytes + 512);
  for (const auto& track : tracks) {
    appendLine(block, *track);
    if (block.size() >= kBlockBytes && !writeBlock(block)) return;
  }
  writeBlock(block);
}

}  // namespace

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::loadEverythingFromFile(const std::string& filePath) {
  plist::ReadResult read = plist::readFile(filePath.c_str());
  if (!read) return QXiTunesLoadFailure{filePath, read.describe(), read.systemError};
  const plist::Value root = read.document->root();
  if (!root.is(plist::Kind::Dictionary)) return QXiTunesLoadFailure{filePath, "top level is not a dictionary"};

  // "Tracks" of another kind than a dictionary and "Playlists" of another kind
  // than an array count as absent.
  auto tracks = std::make_shared<TrackArray>();
  const plist::Value trackEntries = root.objectForKey("Tracks");
  if (trackEntries.is(plist::Kind::Dictionary)) {
    // The records live in one block, with the document their texts are in,
    // that each of them shares: an allocation per record would cost about as
    // much as reading it. Reserved whole, the block never moves.
    struct TrackBlock {
      std::shared_ptr<const plist::Document> document;
      std::vector<QXiTunesTrack> records;
    };
    auto block = std::make_shared<TrackBlock>();
    block->document = read.document;
    block->records.reserve(trackEntries.count());
    tracks->reserve(trackEntries.count());
    const QXiTunesTrack::EntryKeys keys(*read.document);
    for (const auto& entry : trackEntries) {
      if (auto record = QXiTunesTrack::recordOf(entry.value, keys)) {
        block->records.push_back(std::move(*record));
        tracks->push_back(std::shared_ptr<QXiTunesTrack>(block, &block->records.back()));
      }
    }
  }
  tracks_ = std::move(tracks);

  auto playlists = std::make_shared<PlaylistArray>();
  const plist::Value playlistEntries = root.objectForKey("Playlists");
  if (playlistEntries.is(plist::Kind::Array)) {
    playlists->reserve(playlistEntries.count());
    for (const auto& element : playlistEntries) {
      playlists->push_back(QXiTunesPlaylist::initWithDictionary({read.document, element.value}));
    }
  }
  playlists_ = std::move(playlists);
  return std::nullopt;
}

bool QXiTunesLibrary::stringMatchesPattern(const char* str, const char* pattern) {
  // Without FNM_PERIOD or FNM_PATHNAME, "*" matches every string: the default
  // pattern needs no call.
  if (pattern[0] == '*' && pattern[1] == '\0') return true;
  return ::fnmatch(pattern, str, FNM_CASEFOLD) == 0;
}

std::variant<QXiTunesLibrary::TrackArray, QXiTunesLoadFailure> QXiTunesLibrary::resultsWithParameters(
    const QXiTunesListingParameters& params) {
  std::optional<std::string> home = homeDirectory();
  if (!home) {
    return QXiTunesLoadFailure{"home directory", "HOME is unset and the password database has no entry for the user"};
  }

  QXiTunesLibrary lib;
  if (auto failure = lib.loadEverythingFromFile(*home + kLibraryFileInHome)) return std::move(*failure);
  // The library ends here: its array of records becomes the results, which
  // spares two atomic counts per track and a second array.
  TrackArray results = std::move(*lib.tracks());
  std::erase_if(results, [&params](const auto& track) { return !passes(*track, params); });
  return results;
}

std::optional<QXiTunesLoadFailure> QXiTunesLibrary::listContentsWithParameters(
    const QXiTunesListingParameters& params) {
  auto results = resultsWithParameters(params);
  if (auto* failure = std::get_if<QXiTunesLoadFailure>(&results)) return std::move(*failure);
  writeLines(std::get<TrackArray>(results));
  return std::nullopt;
}
