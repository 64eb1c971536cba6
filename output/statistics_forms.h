// What --stats writes: a table for people, or JSON lines for scripts.
#pragma once

#include "analysis/group_statistics.h"
#include "analysis/track_statistics.h"
#include "plist/plist_json.h"

// Tracks, Total time, Total size, Artists, Albums, Genres and Plays, a line
// each.
void writeStatisticsLines(plist::TextSink& out, const TrackStatistics& statistics);
// The same as one JSON line, times in milliseconds and sizes in bytes.
void writeStatisticsJson(plist::TextSink& out, const TrackStatistics& statistics);

// A header row, then a row per group with a bar of its share of the
// largest group; columns aligned in terminal columns.
void writeGroupTable(plist::TextSink& out, const GroupStatistics& statistics);
// A JSON line per group, in the table's order.
void writeGroupJsonLines(plist::TextSink& out, const GroupStatistics& statistics);
