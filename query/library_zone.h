// The library's time zone, as its tracks' play dates tell it.
#pragma once

#include <cmath>
#include <cstdint>

#include "plist/plist_value.h"

// From 1904-01-01, where the player's own clock times count from, to
// 2001-01-01: 97 years, 25 of them leap years.
inline constexpr std::int64_t kSeconds1904To2001 = (97 * 365 + 25) * 86400LL;

// The seconds local time is ahead of UTC in the library of `document`: the
// difference between "Play Date" (local seconds since 1904, unsigned 32
// bits) and "Play Date UTC" of the track whose Play Date UTC is nearest `now`
// (the earlier at a tie), among those whose difference is a whole quarter
// hour within 14 hours either way; 0 where no track gives one. `now` in
// seconds since 2001-01-01T00:00:00Z.
std::int64_t libraryZoneOffset(const plist::Document& document, double now);

// The same found over tracks offered one by one, in any order, by several
// finders whose findings are joined: for a caller that reads the tracks anyway.
class ZoneFinder {
 public:
  ZoneFinder(const plist::Document& document, double now);
  void offer(plist::Value track);
  void join(const ZoneFinder& other) { take(other.distance_, other.date_, other.offset_); }
  std::int64_t offset() const { return offset_; }

 private:
  void take(double distance, double date, std::int64_t offset);

  std::uint32_t localKey_, utcKey_;
  double now_;
  double distance_ = INFINITY;  // of the nearest so far
  double date_ = 0;
  std::int64_t offset_ = 0;
};
