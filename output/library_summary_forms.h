// What --info writes: "Key: value" lines for people, or one JSON line.
#pragma once

#include <string_view>

#include "analysis/library_summary.h"
#include "plist/plist_json.h"

// The lines the file has: File, Format, Application Version, Date, Library
// Persistent ID, Music Folder with its path; then Tracks and Playlists with
// their counts, always. `file` is what diagnostics call the file.
void writeLibrarySummaryLines(plist::TextSink& out, const LibrarySummary& summary, std::string_view file);
// The same as one JSON object, the counts as integers, Music Folder's path
// under a key of its own.
void writeLibrarySummaryJson(plist::TextSink& out, const LibrarySummary& summary, std::string_view file);
