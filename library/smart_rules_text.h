// A smart playlist's rules written as a -where expression, and its limit as
// the -sort and -limit options that take it.
#pragma once

#include <cstdint>
#include <string>

#include "library/smart_rules.h"

struct SmartRulesText {
  std::string text;
  // It names a field whose key or unit is not known, as unknown(0xNN), which
  // -where refuses: it then selects nothing rather than something else.
  bool unknown = false;
};

// The expression that selects exactly what the rules select: empty where they
// do not apply or are none (`not Disabled` where only checked tracks count).
// `zoneOffset` is the library's (library_zone.h): a rule's dates are clock
// times there, written as their UTC instants.
SmartRulesText smartRulesText(const SmartPlaylist& smart, std::int64_t zoneOffset);

// Whether the rules write a clock time, which the zone turns into an instant.
bool writesClockTimes(const SmartRuleList& rules);

// The options of the limit as shell words: `-sort 'Play Count desc' -limit
// 25`, `-limit '30 minutes'`; only -limit for a random selection; empty
// without a limit.
std::string smartLimitText(const SmartInfo& info);

// The key of -sort that a limit's selection orders by, with its direction;
// empty for a random selection.
std::string smartSelectionKeys(const SmartInfo& info);
