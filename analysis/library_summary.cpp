#include "analysis/library_summary.h"

namespace {

std::optional<std::string_view> textUnder(const plist::Value& dictionary, std::string_view key) {
  return dictionary.objectForKey(key).text();
}

}  // namespace

std::size_t tracksWithoutFile(const plist::Value& tracks) {
  std::size_t without = 0;
  for (const auto& entry : tracks) {
    if (!entry.value.objectForKey("Location").is(plist::Kind::Text)) ++without;
  }
  return without;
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
    summary.tracksWithoutFile = tracksWithoutFile(tracks);
  }
  if (const plist::Value playlists = root.objectForKey("Playlists"); playlists.is(plist::Kind::Array)) {
    summary.playlists = playlists.count();
    for (const auto& element : playlists) {
      if (element.value.objectForKey("Smart Info")) ++summary.smartPlaylists;
      const plist::Value folder = element.value.objectForKey("Folder");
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
  return "XML";
}
