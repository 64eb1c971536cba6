#include "query/listing_query.h"

#include <algorithm>

std::vector<std::string> ListingQuery::keysNotIn(const plist::Document& document) const {
  std::vector<std::string> missing;
  auto check = [&](const KeyName& key) {
    if (EntryKey(key, document).isInDocument()) return;
    if (std::find(missing.begin(), missing.end(), key.text) == missing.end()) missing.push_back(key.text);
  };
  if (where_) {
    for (const KeyName& key : where_->keys()) check(key);
  }
  if (sort_) {
    for (const SortKeys::Key& key : sort_->keys()) check(key.name);
  }
  return missing;
}

std::vector<std::size_t> ListingQuery::placesOf(std::size_t count, const plist::Document& document,
                                                QueriedEntries& entries, double now) const {
  std::vector<std::size_t> places;
  // Without a sort the first entries selected are the ones kept: the rest
  // need not be asked.
  std::size_t wanted = !sort_ && limit_ ? static_cast<std::size_t>(std::min<std::uint64_t>(*limit_, count)) : count;
  std::optional<WhereExpression::Matcher> matcher;
  if (where_) matcher.emplace(where_->matcher(document, now));
  for (std::size_t place = 0; place < count && places.size() < wanted; ++place) {
    if (!matcher || matcher->matches(entries, place)) places.push_back(place);
  }
  if (sort_) sort_->sort(places, document, entries);
  if (limit_ && places.size() > *limit_) places.resize(static_cast<std::size_t>(*limit_));
  return places;
}
