// Compares two property-list values kind by kind, to check what a writer
// wrote against what it was given.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plist/plist_json.h"
#include "plist/plist_value.h"

// Where `written` first differs from `original`, as a path of keys and
// indexes, or the empty text when they are the same: kinds, texts and data
// byte for byte, integers with their sign, reals bit for bit (any NaN equals
// a NaN), dates to the whole second the XML form holds, containers in order.
inline std::string firstDifference(plist::Value original, plist::Value written, const std::string& where = "/") {
  using plist::Kind;
  if (original.kind() != written.kind()) return where + ": another kind";
  if (original.isNothing()) return {};
  switch (*original.kind()) {
    case Kind::Text:
      return *original.text() == *written.text() ? std::string() : where + ": another text";
    case Kind::Data:
      return original.data() == written.data() ? std::string() : where + ": other data";
    case Kind::Integer:
      return original.integer() == written.integer() && original.isUnsigned() == written.isUnsigned()
                 ? std::string()
                 : where + ": another integer";
    case Kind::Real: {
      double a = original.real(), b = written.real();
      bool same = (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
      return same ? std::string() : where + ": another real";
    }
    case Kind::Boolean:
      return original.boolValue() == written.boolValue() ? std::string() : where + ": another boolean";
    case Kind::Date:
      return std::floor(original.date()) == written.date() ? std::string() : where + ": another date";
    case Kind::Dictionary:
    case Kind::Array: {
      if (original.count() != written.count()) return where + ": another count";
      auto a = original.begin();
      auto b = written.begin();
      for (std::size_t i = 0; a != original.end(); ++a, ++b, ++i) {
        if ((*a).key != (*b).key) return where + ": another key at " + std::to_string(i);
        std::string inner = where + (original.is(Kind::Dictionary) ? std::string((*a).key) : std::to_string(i)) + "/";
        std::string difference = firstDifference((*a).value, (*b).value, inner);
        if (!difference.empty()) return difference;
      }
      return {};
    }
  }
  return {};
}
