// What --stats writes: a table for people, or JSON lines for scripts.
#pragma once

#include <string>

#include "group_statistics.h"
#include "track_statistics.h"

// Tracks, Total time, Total size, Artists, Albums, Genres and Plays, a line
// each.
void appendStatisticsLines(std::string& out, const TrackStatistics& statistics);
// The same as one JSON line, times in milliseconds and sizes in bytes.
void appendStatisticsJson(std::string& out, const TrackStatistics& statistics);

// A header row, then a row per group with a bar of its share of the
// largest group; columns aligned in terminal columns.
void appendGroupTable(std::string& out, const GroupStatistics& statistics);
// A JSON line per group, in the table's order.
void appendGroupJsonLines(std::string& out, const GroupStatistics& statistics);
