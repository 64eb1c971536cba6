#include "output/listing_forms.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/plist_scalar_text.h"
#include "playlist_resolution.h"

namespace {

// The path of a track: its Location decoded, then rewritten.
std::string trackPath(const QXiTunesTrack& track, const PathRewrite& rewrite) {
  std::string path = locationPath(track.trackPathURL().value_or(""));
  rewrite.apply(path);
  return path;
}

}  // namespace

void TemplateListing::appendTrack(std::string& out, const QXiTunesTrack& track) {
  if (template_.usesPath()) path_ = trackPath(track, rewrite_);
  template_.append(out, track.loadedDictionary(), path_);
}

void TemplateListing::appendPlaylist(std::string& out, const QXiTunesPlaylistSummary& summary) {
  template_.append(out, summary.playlist->entry(), template_.usesPath() ? summary.path() : std::string());
}

void JsonListing::appendTrack(std::string& out, const QXiTunesTrack& track) {
  writer_.append(out, track.loadedDictionary());
  out += '\n';
}

void JsonListing::appendPlaylist(std::string& out, const QXiTunesPlaylistSummary& summary) {
  writer_.append(out, summary.playlist->entry());
  out += '\n';
}

namespace {

// A line break inside a name would end the #EXTINF line.
void appendOnOneLine(std::string& out, std::string_view text) {
  for (char c : text) out += c == '\r' || c == '\n' ? ' ' : c;
}

// "Total Time" in whole seconds, or -1 when the entry has no length.
void appendSeconds(std::string& out, plist::Value totalTime) {
  if (!totalTime.is(plist::Kind::Integer) || (!totalTime.isUnsigned() && totalTime.integer() < 0)) {
    out += "-1";
    return;
  }
  // An unsigned value lies above INT64_MAX; a thousandth of it fits again.
  auto milliseconds = static_cast<std::uint64_t>(totalTime.integer());
  plist::appendInteger(out, static_cast<std::int64_t>(milliseconds / 1000), false);
}

}  // namespace

void M3uListing::appendStart(std::string& out, const QXiTunesPlaylist* firstPlaylist) {
  out += "#EXTM3U\n";
  if (firstPlaylist == nullptr) return;
  out += "#PLAYLIST:";
  appendOnOneLine(out, playlistName(firstPlaylist->entry()));
  out += '\n';
}

void M3uListing::appendTrack(std::string& out, const QXiTunesTrack& track) {
  std::string path = trackPath(track, rewrite_);
  if (std::any_of(path.begin(), path.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; })) {
    // The lines so far go first, so that where both streams share one file
    // the word stands after the tracks before it. A failed write stays on
    // stdout's error indicator, as the listing's own writes do.
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    out.clear();
    std::fprintf(stderr, "trelmix: track %d: its path holds a line break or NUL; left out\n", track.trackID());
    return;
  }
  out += "#EXTINF:";
  appendSeconds(out, track.loadedDictionary().objectForKey("Total Time"));
  out += ',';
  appendOnOneLine(out, track.trackArtist().value_or(""));
  out += " - ";
  appendOnOneLine(out, track.trackName().value_or(""));
  out += '\n';
  out += path;
  out += '\n';
}
