// What -where, -sort and -limit do to a listing's entries, in this order:
// select, sort, limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "query/listing_limit.h"
#include "query/sort_keys.h"
#include "query/where_expression.h"

class ListingQuery {
 public:
  ListingQuery() = default;
  ListingQuery(std::optional<WhereExpression> where, std::optional<SortKeys> sort, std::optional<ListingLimit> limit)
      : where_(std::move(where)), sort_(std::move(sort)), limit_(limit) {}

  // Whether it changes no listing.
  bool isEmpty() const { return !where_ && !sort_ && !limit_; }
  // Reads its keys as a comparison of two files does (KeyName::asChangeKey).
  void readChangeKeys();

  // The query with the keys of -where and -sort found in one document, once:
  // for the warning about the keys no entry has and for each selection of a
  // listing.
  // Valid while the query and the document live.
  class InDocument {
   public:
    // The keys of -where, then of -sort, that name no key of any dictionary
    // of the document, each as written (without quotes) and once, in the
    // order written.
    std::vector<std::string> keysNotFound() const;
    // The places from 0 to `count` of `entries`, values of the document,
    // that the query keeps, in the order it gives them.
    std::vector<std::size_t> placesOf(std::size_t count, QueriedEntries& entries);
    // What the selections so far found of -where's texts where dates or
    // numbers stand (WhereExpression::Matcher::kindNotes()), each once: said
    // after the listing.
    const std::vector<std::string>& kindNotes() const { return kindNotes_; }

   private:
    friend class ListingQuery;
    InDocument(const ListingQuery& query, const plist::Document& document, double now);

    const ListingQuery* query_;
    const plist::Document* document_;
    std::optional<WhereExpression::Matcher> matcher_;
    std::vector<EntryKey> sortKeys_;  // by index in the query's
    std::vector<std::string> kindNotes_;
  };
  // `now` as the -where matcher takes it.
  InDocument in(const plist::Document& document, double now) const { return InDocument(*this, document, now); }

 private:
  std::optional<WhereExpression> where_;
  std::optional<SortKeys> sort_;
  std::optional<ListingLimit> limit_;
};
