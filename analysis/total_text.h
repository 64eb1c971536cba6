// The text forms of the analyses' totals.
#pragma once

#include <string>

#include "analysis/track_totals.h"

// Appends `value` in decimal.
void appendWideCount(std::string& out, WideCount value);
// Appends `milliseconds` as H:MM:SS, hours not capped, rounded down to the
// second.
void appendDuration(std::string& out, WideCount milliseconds);
// Appends `bytes` below 1024 as "N B"; else in tenths (halves up) of the
// largest of KiB, MiB, GiB and TiB that gives at least 1.0, as "1.5 MiB".
void appendByteSize(std::string& out, WideCount bytes);
