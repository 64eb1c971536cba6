/*
 * Finds the library's offset by giving each slice of the tracks a finder of its own, then joining
 * the findings into the first. A finder keeps the offset of the usable track whose UTC date lies
 * nearest `now`. Offers and joins go through the same comparison, so a tie in distance falls to
 * the earlier date within a slice and across slices alike.
 */
#include "query/library_zone.h"

#include <vector>

#include "platform/parallel_slices.h"

namespace {

constexpr std::int64_t kQuarterHour = 900;
constexpr std::int64_t kLargestOffset = 14 * 3600;

}  // namespace

ZoneFinder::ZoneFinder(const plist::Document& document, double now)
    : localKey_(document.findKey("Play Date")), utcKey_(document.findKey("Play Date UTC")), now_(now) {}

void ZoneFinder::offer(plist::Value track) {
  if (localKey_ == 0 || utcKey_ == 0) return;
  plist::Value local = track.objectForKeyId(localKey_);
  plist::Value utc = track.objectForKeyId(utcKey_);
  if (!local.is(plist::Kind::Integer) || !utc.is(plist::Kind::Date)) return;
  // The cast keeps the low 32 bits, so a local time held as -1 counts as 4294967295.
  auto localSeconds = static_cast<std::int64_t>(static_cast<std::uint32_t>(local.integer())) - kSeconds1904To2001;
  double difference = static_cast<double>(localSeconds) - utc.date();
  // Has to precede the conversion to an integer: a NaN fails the first test and an infinity the
  // second.
  if (difference != std::floor(difference) || std::fabs(difference) > kLargestOffset) return;
  auto seconds = static_cast<std::int64_t>(difference);
  if (seconds % kQuarterHour != 0) return;
  take(std::fabs(utc.date() - now_), utc.date(), seconds);
}

void ZoneFinder::take(double distance, double date, std::int64_t offset) {
  if (distance < distance_ || (distance == distance_ && date < date_)) {
    distance_ = distance;
    date_ = date;
    offset_ = offset;
  }
}

std::int64_t libraryZoneOffset(const plist::Document& document, double now) {
  const plist::Value tracks = document.root().objectForKey("Tracks");
  const std::size_t count = tracks.count();
  const unsigned slices = workSlices(count);
  std::vector<ZoneFinder> finders(slices, ZoneFinder(document, now));
  forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) finders[slice].offer(tracks.valueOfEntryAt(i));
  });
  for (std::size_t i = 1; i < finders.size(); ++i) finders[0].join(finders[i]);
  return finders[0].offset();
}
