/*
 * Prints a library summary either as "Key: value" lines or as one JSON object on a line. Both
 * writers first build SummaryTexts, so the date and the decoded folder path come out alike in
 * each, then skip the optional fields the summary lacks and give the counts regardless. Line
 * values pass through writeOnOneLine, while JSON strings rely on appendJsonString.
 */
#include "output/library_summary_forms.h"

#include <optional>
#include <string>

#include "output/one_line.h"
#include "plist/plist_scalar_text.h"
#include "query/location_path.h"

namespace {

// The texts of the summary, in the order both forms give them; nothing for
// what the file lacks.
struct SummaryTexts {
  std::optional<std::string> date;
  std::optional<std::string> musicFolderPath;

  explicit SummaryTexts(const LibrarySummary& summary) {
    std::string text;
    // Where appendDate returns false, `date` stays empty and both forms leave the date out, even
    // though the summary has one.
    if (summary.date && plist::appendDate(text, *summary.date)) date = std::move(text);
    // Set exactly when summary.musicFolder is: both writers test that field and then dereference
    // this one unchecked.
    if (summary.musicFolder) musicFolderPath = locationPath(*summary.musicFolder);
  }
};

// The file's own texts may hold line breaks, which would forge lines.
void appendLine(plist::TextSink& out, std::string_view key, std::string_view value) {
  out.append(key);
  out.append(": ");
  writeOnOneLine(out, value);
  out.append('\n');
}

// The comma comes first, so a member can only follow another; the object's first, File, is written
// without this function.
void appendMember(plist::TextSink& out, std::string_view key, std::string_view value) {
  out.append(',');
  plist::appendJsonString(out, key);
  out.append(':');
  plist::appendJsonString(out, value);
}

// Counts go out as bare digits, without the quotes the text overload gives.
void appendMember(plist::TextSink& out, std::string_view key, std::size_t count) {
  out.append(',');
  plist::appendJsonString(out, key);
  out.append(':');
  out.append(std::to_string(count));
}

}  // namespace

void writeLibrarySummaryLines(plist::TextSink& out, const LibrarySummary& summary, std::string_view file) {
  const SummaryTexts texts(summary);
  appendLine(out, "File", file);
  appendLine(out, "Format", documentFormName(summary.form));
  if (summary.applicationVersion) appendLine(out, "Application Version", *summary.applicationVersion);
  if (texts.date) appendLine(out, "Date", *texts.date);
  if (summary.persistentId) appendLine(out, "Library Persistent ID", *summary.persistentId);
  if (summary.musicFolder)
    appendLine(out, "Music Folder", std::string(*summary.musicFolder) + " (" + *texts.musicFolderPath + ")");
  // With 12 tracks, 3 of them lacking a file, this reads "Tracks: 12 (3 without a file)".
  appendLine(out, "Tracks",
             std::to_string(summary.tracks) + " (" + std::to_string(summary.tracksWithoutFile) + " without a file)");
  appendLine(out, "Playlists",
             std::to_string(summary.playlists) + " (" + std::to_string(summary.smartPlaylists) + " smart, " +
                 std::to_string(summary.folders) + " folders)");
}

void writeLibrarySummaryJson(plist::TextSink& out, const LibrarySummary& summary, std::string_view file) {
  const SummaryTexts texts(summary);
  out.append("{\"File\":");
  plist::appendJsonString(out, file);
  appendMember(out, "Format", documentFormName(summary.form));
  if (summary.applicationVersion) appendMember(out, "Application Version", *summary.applicationVersion);
  if (texts.date) appendMember(out, "Date", *texts.date);
  if (summary.persistentId) appendMember(out, "Library Persistent ID", *summary.persistentId);
  if (summary.musicFolder) {
    appendMember(out, "Music Folder", *summary.musicFolder);
    appendMember(out, "Music Folder Path", *texts.musicFolderPath);
  }
  appendMember(out, "Tracks", summary.tracks);
  appendMember(out, "Tracks Without File", summary.tracksWithoutFile);
  appendMember(out, "Playlists", summary.playlists);
  appendMember(out, "Smart Playlists", summary.smartPlaylists);
  appendMember(out, "Folders", summary.folders);
  out.append("}\n");
}
