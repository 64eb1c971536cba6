// One value read as an array element and as a dictionary entry. The reader
// must give the same value either way, or refuse it for the same reason at
// the same place within it.
#pragma once

#include <string>
#include <string_view>

#include "plist/plist_json.h"
#include "plist/plist_reader.h"

namespace value_forms {

// The value as JSON, or the reason it is refused with its place counted from
// the value's start; the end of the document is not the value's to place.
inline std::string readWithin(std::string_view before, std::string_view value, std::string_view after, bool entry) {
  std::string document = std::string(before) + std::string(value) + std::string(after);
  plist::ReadResult result = plist::readBytes(document);
  if (result) {
    plist::Value root = result.document->root();
    return plist::toJson(entry ? root.objectForKey("k") : root.objectAtIndex(0));
  }
  std::string reason = plist::errorMessage(result.error);
  if (result.error == plist::ReadError::UnexpectedEnd) return reason;
  std::size_t column = result.line == 1 ? result.column - before.size() : result.column;
  return "line " + std::to_string(result.line) + ", column " + std::to_string(column) + ": " + reason;
}

struct Outcomes {
  std::string inArray;
  std::string inEntry;
};

// A value followed by another, so that what comes after it matters too.
inline Outcomes readBothWays(std::string_view value) {
  return {readWithin("<plist><array>", value, "<true/></array></plist>", false),
          readWithin("<plist><dict><key>k</key>", value, "<key>z</key><true/></dict></plist>", true)};
}

}  // namespace value_forms
