// The tracks of --duplicates: those that share the values of some keys with
// another listed track.
#pragma once

#include <cstddef>
#include <vector>

#include "query/query_key.h"

// The keys duplicates are told by when none are given: Name, Artist.
std::vector<KeyName> defaultDuplicateKeys();

// Of `places`, places of `entries` whose dictionaries are values of
// `document`, those in a group of at least two by the values of `keys`.
// Groups come in the order of their first place, each group's places in
// their order.
std::vector<std::size_t> duplicatePlaces(const std::vector<KeyName>& keys, const std::vector<std::size_t>& places,
                                         const plist::Document& document, QueriedEntries& entries);
