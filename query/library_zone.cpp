#include "query/library_zone.h"

#include <cmath>

namespace {

// From 1904-01-01 to 2001-01-01: 97 years, 25 of them leap years.
constexpr std::int64_t kSeconds1904To2001 = (97 * 365 + 25) * 86400LL;
constexpr std::int64_t kQuarterHour = 900;
constexpr std::int64_t kLargestOffset = 14 * 3600;

}  // namespace

std::int64_t libraryZoneOffset(const plist::Document& document, double now) {
  const std::uint32_t localKey = document.findKey("Play Date");
  const std::uint32_t utcKey = document.findKey("Play Date UTC");
  std::int64_t offset = 0;
  if (localKey == 0 || utcKey == 0) return offset;
  double nearest = INFINITY;
  double nearestDate = 0;
  for (const auto& track : document.root().objectForKey("Tracks")) {
    plist::Value local = track.value.objectForKeyId(localKey);
    plist::Value utc = track.value.objectForKeyId(utcKey);
    if (!local.is(plist::Kind::Integer) || !utc.is(plist::Kind::Date)) continue;
    auto localSeconds = static_cast<std::int64_t>(static_cast<std::uint32_t>(local.integer())) - kSeconds1904To2001;
    double difference = static_cast<double>(localSeconds) - utc.date();
    if (difference != std::floor(difference) || std::fabs(difference) > kLargestOffset) continue;
    auto seconds = static_cast<std::int64_t>(difference);
    if (seconds % kQuarterHour != 0) continue;
    double distance = std::fabs(utc.date() - now);
    if (distance < nearest || (distance == nearest && utc.date() < nearestDate)) {
      nearest = distance;
      nearestDate = utc.date();
      offset = seconds;
    }
  }
  return offset;
}
