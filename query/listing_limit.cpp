/*
 * Turns the text of a limit into a measure and an amount, then cuts a list of places to it.
 * Parsing scales units to milliseconds or bytes, so the cutting sums the stored values
 * unconverted. A count merely shortens the list, while a time or size walks it from the front, so
 * the places must already be in their final order.
 */
#include "query/listing_limit.h"

#include <cstdint>

namespace {

std::optional<std::uint64_t> countOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t kLargest = INT64_MAX;
  std::uint64_t count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, which therefore can't overflow: after 922337203685477580 a
    // digit 7 is taken and an 8 refused.
    if (count > (kLargest - digit) / 10) return std::nullopt;
    count = count * 10 + digit;
  }
  return count;
}

struct Unit {
  const char* singular;
  const char* plural;
  ListingLimit::Measure measure;
  std::uint64_t amount;
};
constexpr Unit kUnits[] = {{"minute", "minutes", ListingLimit::Measure::Time, 60'000},
                           {"hour", "hours", ListingLimit::Measure::Time, 3'600'000},
                           {"MB", "MB", ListingLimit::Measure::Size, 1ULL << 20},
                           {"GB", "GB", ListingLimit::Measure::Size, 1ULL << 30}};

}  // namespace

std::optional<ListingLimit> parseListingLimit(std::string_view text) {
  std::size_t space = 0;
  while (space < text.size() && !isQuerySpace(text[space])) ++space;
  std::optional<std::uint64_t> count = countOf(text.substr(0, space));
  if (!count) return std::nullopt;
  // A count with only white space after it doesn't end here: its unit word is empty, matches no
  // unit, and the text is refused.
  if (space == text.size()) return ListingLimit{ListingLimit::Measure::Count, *count};
  std::size_t word = space;
  while (word < text.size() && isQuerySpace(text[word])) ++word;
  std::string_view unitWord = text.substr(word);
  for (const Unit& unit : kUnits) {
    if (!equalsIgnoringCase(unitWord, unit.singular) && !equalsIgnoringCase(unitWord, unit.plural)) continue;
    std::uint64_t total = *count > UINT64_MAX / unit.amount ? UINT64_MAX : *count * unit.amount;
    return ListingLimit{unit.measure, total};
  }
  return std::nullopt;
}

void applyListingLimit(const ListingLimit& limit, std::vector<std::size_t>& places, const plist::Document& document,
                       QueriedEntries& entries) {
  if (limit.isCount()) {
    if (places.size() > limit.amount) places.resize(static_cast<std::size_t>(limit.amount));
    return;
  }
  const std::uint32_t key = document.findKey(limit.measure == ListingLimit::Measure::Time ? "Total Time" : "Size");
  std::uint64_t total = 0;
  std::size_t kept = 0;
  for (; kept < places.size(); ++kept) {
    plist::Value value = key != 0 ? entries.dictionary(places[kept]).objectForKeyId(key) : plist::Value();
    // Only a whole number above 0 adds to the total.
    std::uint64_t amount = 0;
    if (value.is(plist::Kind::Integer) && (value.isUnsigned() || value.integer() > 0)) {
      amount = static_cast<std::uint64_t>(value.integer());
    }
    // The total never passes the limit, so the subtraction can't wrap. With a limit of 100 and a
    // total of 70, an entry of 31 ends the list, even if a later one of 20 would fit.
    if (amount > limit.amount - total) break;
    total += amount;
  }
  places.resize(kept);
}
