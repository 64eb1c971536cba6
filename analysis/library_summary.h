// What a library file says of itself and what it holds, for --info.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plist/plist_reader.h"
#include "plist/plist_value.h"

struct LibrarySummary {
  plist::DocumentForm form = plist::DocumentForm::Xml;
  // Nothing where the file lacks the key, or holds another kind under it.
  std::optional<std::string_view> applicationVersion;
  std::optional<double> date;  // seconds since 2001-01-01T00:00:00Z
  std::optional<std::string_view> persistentId;
  std::optional<std::string_view> musicFolder;  // the URL as stored
  std::size_t tracks = 0;                       // the values of "Tracks"
  std::size_t tracksWithoutFile = 0;            // those without a text "Location"
  std::size_t playlists = 0;                    // the elements of "Playlists", the master's included
  std::size_t smartPlaylists = 0;               // those with "Smart Info"
  std::size_t folders = 0;                      // those whose "Folder" is true
};

// The summary of a document read whole, whose top level is a dictionary; its
// texts are the document's, and live as long as it does.
LibrarySummary summarizeLibrary(const plist::ReadResult& read);

// "XML", "XML (UTF-16)" or "binary".
std::string_view documentFormName(plist::DocumentForm form);

// How many of the track entries `tracks` (the "Tracks" dictionary of
// `document`) have no text "Location": the tracks the listings leave out
// without --all.
std::size_t tracksWithoutFile(const plist::Document& document, const plist::Value& tracks);
