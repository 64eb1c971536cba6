#include "output/template_json_m3u.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "output/one_line.h"
#include "plist/plist_scalar_text.h"
#include "query/track_path.h"

void TemplateListing::readTrackValues(TrackListingValues values) {
  if (template_.usesPlaylists()) trackValues_ = std::move(values);
}

void TemplateListing::writeTrack(const QXiTunesTrack& track) {
  // With -pathfrom each path is read, shown or not, to tell whether it matched.
  if (template_.usesPath() || rewrite_.active()) readTrackPath(track, &rewrite_, path_);
  if (!trackValues_) return template_.write(out_, track.loadedDictionary(), path_);
  const ListingValues listing = [&](ListingKey key, std::vector<std::string_view>& values) {
    return trackValues_(track, key, values);
  };
  template_.write(out_, track.loadedDictionary(), path_, &listing);
}

namespace {

class TemplateLines final : public TrackLineWriter {
 public:
  explicit TemplateLines(const EntryTemplate& entryTemplate) : template_(entryTemplate) {}
  void write(plist::TextSink& sink, const QXiTunesTrack& track) override {
    if (template_.usesPath()) readTrackPath(track, nullptr, path_);
    template_.write(sink, track.loadedDictionary(), path_);
  }

 private:
  EntryTemplate template_;
  std::string path_;
};

class JsonLines final : public TrackLineWriter {
 public:
  void write(plist::TextSink& sink, const QXiTunesTrack& track) override {
    writer_.append(sink, track.loadedDictionary());
    sink.append('\n');
  }

 private:
  plist::JsonWriter writer_{plist::JsonDialect::Plain};
};

}  // namespace

std::unique_ptr<TrackLineWriter> TemplateListing::batchWriter() const {
  // The playlists that hold a track are found as they are asked for, on one thread.
  if (rewrite_.active() || trackValues_) return nullptr;
  return std::make_unique<TemplateLines>(template_);
}

void TemplateListing::writeEnd() { noteUnmatchedPrefix(out_, rewrite_); }

void TemplateListing::writePlaylist(const QXiTunesPlaylistSummary& summary) {
  template_.write(out_, summary.playlist->entry(), template_.usesPath() ? summary.path() : std::string(),
                  &summary.listingValues);
}

void JsonListing::writeTrack(const QXiTunesTrack& track) {
  writer_.append(out_, track.loadedDictionary());
  out_.line();
}

std::unique_ptr<TrackLineWriter> JsonListing::batchWriter() const { return std::make_unique<JsonLines>(); }

void JsonListing::writePlaylist(const QXiTunesPlaylistSummary& summary) {
  writer_.append(out_, summary.playlist->entry());
  out_.line();
}

namespace {

// Why another player would not read `path` as the path line of a track, or
// nothing: an empty line or one that begins with # is none, a line break ends
// it early, and a .. in the part a rewrite kept would climb out of -pathto.
const char* unplayable(std::string_view path, std::optional<std::string_view> keptPart) {
  if (path.empty()) return "its path is empty";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\0' || lineBreakAt(path.substr(i)) != 0) return "its path holds a line break or NUL";
  }
  if (path.starts_with('#')) return "its path begins with #";
  if (keptPart && holdsParentSegment(*keptPart)) return "its path climbs out of -pathto";
  return nullptr;
}

// "Total Time" in whole seconds, or -1 when the entry has no length.
void writeSeconds(plist::TextSink& out, plist::Value totalTime) {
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

void M3uListing::readDocument(const plist::Document& document) { totalTimeKey_ = document.findKey("Total Time"); }

void M3uListing::writeStart(const QXiTunesPlaylist* firstPlaylist) {
  body_->append("#EXTM3U\n");
  if (firstPlaylist == nullptr) return;
  body_->append("#PLAYLIST:");
  writeOnOneLine(*body_, firstPlaylist->plName().text().value_or(""));
  body_->append('\n');
}

void M3uListing::writeEnd() { noteUnmatchedPrefix(out_, rewrite_); }

void M3uListing::writeTrack(const QXiTunesTrack& track) {
  const TrackPath found = readTrackPath(track, &rewrite_, path_);
  // Listed only when all tracks are asked for.
  if (found == TrackPath::None) {
    out_.note("track " + std::to_string(track.trackID()) + ": it has no file; left out");
    return;
  }
  std::optional<std::string_view> keptPart;
  if (found == TrackPath::Moved) keptPart = std::string_view(path_).substr(rewrite_.to().size());
  if (const char* why = unplayable(path_, keptPart)) {
    out_.note("track " + std::to_string(track.trackID()) + ": " + why + "; left out");
    return;
  }
  body_->append("#EXTINF:");
  writeSeconds(*body_, track.loadedDictionary().objectForKeyId(totalTimeKey_));
  body_->append(',');
  writeOnOneLine(*body_, track.trackArtist().value_or(""));
  body_->append(" - ");
  writeOnOneLine(*body_, track.trackName().value_or(""));
  body_->append('\n');
  body_->append(path_);
  body_->append('\n');
  ++written_;
}
