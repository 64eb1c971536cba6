#include "output/listing_forms.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/plist_scalar_text.h"

namespace {

// The path of a track: its Location decoded, then rewritten.
std::string trackPath(const QXiTunesTrack& track, PathRewrite& rewrite) {
  std::string path = locationPath(track.trackPathURL().value_or(""));
  rewrite.apply(path);
  return path;
}

// After a listing: a -pathfrom that no path began with is said.
void noteUnmatchedPrefix(StandardOutput& out, const PathRewrite& rewrite) {
  if (rewrite.matchedNone()) out.note("-pathfrom matched no track's path");
}

}  // namespace

void TemplateListing::writeTrack(const QXiTunesTrack& track) {
  // With -pathfrom each path is read, shown or not, to tell whether it matched.
  if (template_.usesPath() || rewrite_.active()) path_ = trackPath(track, rewrite_);
  template_.write(out_, track.loadedDictionary(), path_);
}

void TemplateListing::writeEnd() { noteUnmatchedPrefix(out_, rewrite_); }

void TemplateListing::writePlaylist(const QXiTunesPlaylistSummary& summary) {
  template_.write(out_, summary.playlist->entry(), template_.usesPath() ? summary.path() : std::string());
}

void JsonListing::writeTrack(const QXiTunesTrack& track) {
  writer_.append(out_, track.loadedDictionary());
  out_.line();
}

void JsonListing::writePlaylist(const QXiTunesPlaylistSummary& summary) {
  writer_.append(out_, summary.playlist->entry());
  out_.line();
}

namespace {

// A line break inside a name would end the #EXTINF line.
void writeOnOneLine(StandardOutput& out, std::string_view text) {
  for (char c : text) out.append(c == '\r' || c == '\n' ? ' ' : c);
}

// "Total Time" in whole seconds, or -1 when the entry has no length.
void writeSeconds(StandardOutput& out, plist::Value totalTime) {
  if (!totalTime.is(plist::Kind::Integer) || (!totalTime.isUnsigned() && totalTime.integer() < 0)) {
    out.append("-1");
    return;
  }
  // An unsigned value lies above INT64_MAX; a thousandth of it fits again.
  auto milliseconds = static_cast<std::uint64_t>(totalTime.integer());
  std::string seconds;
  plist::appendInteger(seconds, static_cast<std::int64_t>(milliseconds / 1000), false);
  out.append(seconds);
}

}  // namespace

void M3uListing::writeStart(const QXiTunesPlaylist* firstPlaylist) {
  out_.append("#EXTM3U\n");
  if (firstPlaylist == nullptr) return;
  out_.append("#PLAYLIST:");
  writeOnOneLine(out_, firstPlaylist->plName().text().value_or(""));
  out_.line();
}

void M3uListing::writeEnd() { noteUnmatchedPrefix(out_, rewrite_); }

void M3uListing::writeTrack(const QXiTunesTrack& track) {
  std::string path = trackPath(track, rewrite_);
  if (std::any_of(path.begin(), path.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; })) {
    out_.note("track " + std::to_string(track.trackID()) + ": its path holds a line break or NUL; left out");
    return;
  }
  out_.append("#EXTINF:");
  writeSeconds(out_, track.loadedDictionary().objectForKey("Total Time"));
  out_.append(',');
  writeOnOneLine(out_, track.trackArtist().value_or(""));
  out_.append(" - ");
  writeOnOneLine(out_, track.trackName().value_or(""));
  out_.line();
  out_.append(path);
  out_.line();
}
