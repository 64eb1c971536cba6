/*
 * Reads the top level of a library document into a LibrarySummary, key by key, so a key that is
 * missing or of the wrong kind leaves its field at the default and the rest is still read. The
 * track count comes straight from the dictionary's size, while the tracks without a file need a
 * look at each entry, which is shared out among threads. The playlists are walked once, on the
 * calling thread.
 */
#include "analysis/library_summary.h"

#include <numeric>
#include <vector>

#include "platform/parallel_slices.h"

namespace {

std::optional<std::string_view> textUnder(const plist::Value& dictionary, std::string_view key) {
  return dictionary.objectForKey(key).text();
}

}  // namespace

std::size_t tracksWithoutFile(const plist::Document& document, const plist::Value& tracks) {
  // On the reading cores, in slices: a listing asks this of every entry.
  const std::size_t count = tracks.count();
  const unsigned slices = workSlices(count);
  std::vector<std::size_t> without(slices);
  // Looked up once, before the threads start, so that each entry is searched by id and not by
  // text. In a document without this key the id is 0, which no entry stands under, so every track
  // counts as one without a file.
  const std::uint32_t location = document.findKey("Location");
  forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    std::size_t found = 0;
    for (std::size_t i = first; i < last; ++i) {
      found += !tracks.valueOfEntryAt(i).objectForKeyId(location).is(plist::Kind::Text);
    }
    // Each slice writes only its own element, and only once, so the threads need no lock; the sum
    // is taken after all have finished.
    without[slice] = found;
  });
  return std::accumulate(without.begin(), without.end(), std::size_t{0});
}

LibrarySummary summarizeLibrary(const plist::ReadResult& read) {
  const plist::Value root = read.document->root();
  LibrarySummary summary;
  summary.form = read.form;
  summary.applicationVersion = textUnder(root, "Application Version");
  if (const plist::Value date = root.objectForKey("Date"); date.is(plist::Kind::Date)) summary.date = date.date();
  summary.persistentId = textUnder(root, "Library Persistent ID");
  summary.musicFolder = textUnder(root, "Music Folder");
  if (const plist::Value tracks = root.objectForKey("Tracks"); tracks.is(plist::Kind::Dictionary)) {
    summary.tracks = tracks.count();
    summary.tracksWithoutFile = tracksWithoutFile(*read.document, tracks);
  }
  if (const plist::Value playlists = root.objectForKey("Playlists"); playlists.is(plist::Kind::Array)) {
    summary.playlists = playlists.count();
    for (const auto& element : playlists) {
      if (element.value.objectForKey("Smart Info")) ++summary.smartPlaylists;
      const plist::Value folder = element.value.objectForKey("Folder");
      // The kind is checked before the value is read, so a "Folder" of another kind counts as no
      // folder. One playlist can count both here and as smart.
      if (folder.is(plist::Kind::Boolean) && folder.boolValue()) ++summary.folders;
    }
  }
  return summary;
}

std::string_view documentFormName(plist::DocumentForm form) {
  switch (form) {
    case plist::DocumentForm::Xml:
      return "XML";
    case plist::DocumentForm::Utf16Xml:
      return "XML (UTF-16)";
    case plist::DocumentForm::Binary:
      return "binary";
  }
  // A form that no case names reads as "XML", the default in LibrarySummary too.
  return "XML";
}
