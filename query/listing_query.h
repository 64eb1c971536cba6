// What -where, -sort and -limit do to a listing's entries, in this order:
// select, sort, limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "query/sort_keys.h"
#include "query/where_expression.h"

class ListingQuery {
 public:
  ListingQuery() = default;
  ListingQuery(std::optional<WhereExpression> where, std::optional<SortKeys> sort, std::optional<std::uint64_t> limit)
      : where_(std::move(where)), sort_(std::move(sort)), limit_(limit) {}

  // Whether it changes no listing.
  bool isEmpty() const { return !where_ && !sort_ && !limit_; }

  // The keys of -where, then of -sort, that name no key of any dictionary of
  // `document`, each as written (without quotes) and once, in the order
  // written.
  std::vector<std::string> keysNotIn(const plist::Document& document) const;

  // The places from 0 to `count` of `entries`, values of `document`, that the
  // query keeps, in the order it gives them; `now` as the -where matcher
  // takes it.
  std::vector<std::size_t> placesOf(std::size_t count, const plist::Document& document, QueriedEntries& entries,
                                    double now) const;

 private:
  std::optional<WhereExpression> where_;
  std::optional<SortKeys> sort_;
  std::optional<std::uint64_t> limit_;
};
