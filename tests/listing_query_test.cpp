/*
 * Runs listing queries over small plist fragments held in memory and compares the names of the
 * listed entries. Texts for the filter, the sort keys and the limit are parsed into one
 * ListingQuery, which in() ties to a document before it is asked for places or for keys not found.
 * A null text leaves its part out, so one table can try the parts alone or together.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "queried_entries.h"
#include "query/listing_limit.h"
#include "query/listing_query.h"

namespace {

ListingQuery query(const char* where, const char* sort, const char* limit) {
  std::optional<WhereExpression> expression;
  // std::get throws if the parse gave its other alternative, so a mistyped expression ends the
  // test instead of running unfiltered.
  if (where != nullptr) expression = std::get<WhereExpression>(WhereExpression::parse(where));
  std::optional<SortKeys> keys;
  if (sort != nullptr) keys = std::get<SortKeys>(SortKeys::parse(sort));
  return ListingQuery(std::move(expression), std::move(keys), limit ? parseListingLimit(limit) : std::nullopt);
}

// The names of the entries of `tracks` that the query lists, in its order.
std::string listed(const char* tracks, const char* where, const char* sort, const char* limit) {
  ArrayEntries entries(tracks);
  std::string names;
  for (std::size_t place : query(where, sort, limit).in(entries.document(), 0).placesOf(entries.size(), entries)) {
    if (!names.empty()) names += ',';
    names += entries.nameAt(place);
  }
  return names;
}

// c has no Play Count: a comparison on that key drops it, and an ascending sort puts it last.
const char* const kTracks =
    "<dict><key>Name</key><string>a</string><key>Play Count</key><integer>5</integer></dict>"
    "<dict><key>Name</key><string>b</string><key>Play Count</key><integer>9</integer></dict>"
    "<dict><key>Name</key><string>c</string></dict>"
    "<dict><key>Name</key><string>d</string><key>Play Count</key><integer>7</integer></dict>"
    "<dict><key>Name</key><string>e</string><key>Play Count</key><integer>1</integer></dict>";

// A query, and the names of the entries it lists in order.
struct QueryCase {
  const char* where;
  const char* sort;
  const char* limit;
  const char* names;
};

// The order of the steps shows in "Play Count < 9" with "desc" and "2": the filter leaves a, d and
// e, the sort gives d, a, e, and the limit keeps d, a. Limiting first would leave only a.
TEST(ListingQuery, SelectsThenSortsThenLimits) {
  const QueryCase cases[] = {
      {nullptr, nullptr, nullptr, "a,b,c,d,e"},
      {"Play Count > 3", nullptr, nullptr, "a,b,d"},
      {"Play Count > 3", nullptr, "2", "a,b"},
      {nullptr, "Play Count desc", "2", "b,d"},
      {"Play Count < 9", "Play Count desc", "2", "d,a"},
      {nullptr, "Play Count", "10", "e,a,d,b,c"},
      {nullptr, nullptr, "0", ""},
      {"Play Count > 100", "Name", "3", ""},
  };
  for (const QueryCase& c : cases) {
    EXPECT_EQ(listed(kTracks, c.where, c.sort, c.limit), c.names)
        << (c.where ? c.where : "") << " / " << (c.sort ? c.sort : "");
  }
}

// In file order a takes 120000 ms and b would make 320000, past the 300000 of 5 minutes, so the
// list ends there although d would still fit. Sorted by time, e, d and a make 250000 before b ends
// it. Entries without the value add nothing, and reaching the total exactly is allowed: d's
// 3145728 bytes are just 3 MB.
TEST(ListingQuery, ATotalKeepsEntriesUntilTheFirstThatWouldPassIt) {
  const char* const timed =
      "<dict><key>Name</key><string>a</string><key>Total Time</key><integer>120000</integer></dict>"
      "<dict><key>Name</key><string>b</string><key>Total Time</key><integer>200000</integer></dict>"
      "<dict><key>Name</key><string>c</string></dict>"
      "<dict><key>Name</key><string>d</string><key>Total Time</key><integer>100000</integer>"
      "<key>Size</key><integer>3145728</integer></dict>"
      "<dict><key>Name</key><string>e</string><key>Total Time</key><integer>30000</integer></dict>";
  const QueryCase cases[] = {
      {nullptr, nullptr, "5 minutes", "a"},         {nullptr, "Total Time", "5 minutes", "e,d,a"},
      {"Name != b", nullptr, "4 minutes", "a,c,d"}, {nullptr, nullptr, "1 hour", "a,b,c,d,e"},
      {nullptr, nullptr, "0 minutes", ""},          {nullptr, nullptr, "3 MB", "a,b,c,d,e"},
      {nullptr, nullptr, "2 MB", "a,b,c"},
  };
  for (const QueryCase& c : cases) EXPECT_EQ(listed(timed, c.where, c.sort, c.limit), c.names) << c.limit;
}

TEST(ListingQuery, NamesTheKeysNoEntryHasOnceInTheOrderWritten) {
  ArrayEntries entries(kTracks);
  // Plays is written three times, once in quotes, but reported once. Quoted "name" is reported
  // although the entries have Name, while stars, path and playcount are not. Keys of the filter
  // come before those of the sort.
  ListingQuery q = query("Plays > 1 and \"name\" = x and Name and stars and Plays < 9 and path",
                         "Rating, \"Plays\", Play Count, playcount desc", nullptr);
  EXPECT_EQ(q.in(entries.document(), 0).keysNotFound(), (std::vector<std::string>{"Plays", "name", "Rating"}));
  // A limit alone is enough to make a query not empty.
  EXPECT_FALSE(query(nullptr, nullptr, "3").isEmpty());
  EXPECT_TRUE(ListingQuery().isEmpty());
}

}  // namespace
