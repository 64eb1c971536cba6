// --plist: the listing as a library file, the player's own layout, that any
// reader of such files reads as a library.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/library_plist.h"
#include "output/default_lines.h"
#include "plist/plist_xml_writer.h"
#include "query/location_path.h"

class LibraryPlistListing final : public QXiTunesListingForm, public LibraryFileSink {
 public:
  // A rewrite, when active, moves only to an absolute or drive path.
  LibraryPlistListing(StandardOutput& out, PathRewrite rewrite);
  void readDocument(const plist::Document& document) override;
  // Kept until the playlists are chosen: the document is written whole then.
  void writeTrack(const QXiTunesTrack& track) override;
  LibraryFileSink* libraryFile() override { return this; }
  // The document, with the tracks kept and the playlists chosen.
  void writeLibrary(const std::vector<bool>& playlists) override;
  void writeEnd() override;

 private:
  void tellLoss(LibraryPlist::EntryKind kind, plist::Value entry, LibraryPlist::Loss loss);

  PathRewrite rewrite_;
  PathRewrite folderRewrite_;  // the Music Folder's: it is no track's path
  std::string path_;           // reused from track to track
  plist::XmlWriter writer_;
  std::optional<LibraryPlist> library_;
};
