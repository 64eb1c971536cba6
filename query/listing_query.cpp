/*
 * Runs a query over the entries of one document: the matcher selects places, the sort orders them
 * and the limit cuts the result. The keys are looked up once, when InDocument is built, so
 * readChangeKeys() has to come before in(). Notes about kinds gather across the calls of
 * placesOf().
 */
#include "query/listing_query.h"

#include <algorithm>

void ListingQuery::readChangeKeys() {
  if (where_) where_->readChangeKeys();
  if (sort_) sort_->readChangeKeys();
}

ListingQuery::InDocument::InDocument(const ListingQuery& query, const plist::Document& document, double now)
    : query_(&query), document_(&document) {
  if (query.where_) matcher_.emplace(query.where_->matcher(document, now));
  if (query.sort_) sortKeys_ = query.sort_->keysIn(document);
}

std::vector<std::string> ListingQuery::InDocument::keysNotFound() const {
  std::vector<std::string> missing;
  auto add = [&](const std::string& text) {
    if (std::find(missing.begin(), missing.end(), text) == missing.end()) missing.push_back(text);
  };
  if (matcher_) {
    const std::vector<KeyName>& keys = query_->where_->keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!matcher_->keyIsInDocument(i)) add(keys[i].text);
    }
  }
  // Without a sort `sortKeys_` is empty, so the loop never reaches into the absent `sort_`.
  for (std::size_t k = 0; k < sortKeys_.size(); ++k) {
    if (!sortKeys_[k].isInDocument()) add(query_->sort_->keys()[k].name.text);
  }
  return missing;
}

std::vector<std::size_t> ListingQuery::InDocument::placesOf(std::size_t count, QueriedEntries& entries) {
  const std::optional<ListingLimit>& limit = query_->limit_;
  std::vector<std::size_t> places;
  // Without a sort the first entries selected are the ones kept: the rest
  // need not be asked.
  std::size_t wanted = !query_->sort_ && limit && limit->isCount()
                           ? static_cast<std::size_t>(std::min<std::uint64_t>(limit->amount, count))
                           : count;
  // Under a sort, or a limit of time or size, `wanted` is the full count, as the last entry may
  // still be kept. Of 500 entries with a limit of 20, the loop stops at 20 matches unsorted, but
  // asks all 500 when sorting.
  places.reserve(wanted);
  for (std::size_t place = 0; place < count && places.size() < wanted; ++place) {
    if (!matcher_ || matcher_->matches(entries, place)) places.push_back(place);
  }
  if (matcher_) {
    for (std::string& note : matcher_->kindNotes(entries, count)) {
      if (std::find(kindNotes_.begin(), kindNotes_.end(), note) == kindNotes_.end())
        kindNotes_.push_back(std::move(note));
    }
  }
  if (query_->sort_) query_->sort_->sort(places, sortKeys_, entries);
  if (limit) applyListingLimit(*limit, places, *document_, entries);
  return places;
}
