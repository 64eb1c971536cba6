/*
 * Appends one property list value to a string: scalars as bare text, without JSON quotes, and
 * containers through the caller's JSON writer.
 */
#include "value_text.h"

#include "platform/plist_scalar_text.h"

void appendValueText(std::string& out, plist::Value value, plist::JsonWriter& json) {
  using plist::Kind;
  // Must come before the switch, which dereferences kind(); a missing value leaves `out` as it
  // was.
  if (value.isNothing()) return;
  switch (*value.kind()) {
    case Kind::Text:
      out += *value.text();
      break;
    case Kind::Integer:
      plist::appendInteger(out, value.integer(), value.isUnsigned());
      break;
    case Kind::Real:
      plist::appendShortestReal(out, value.real());
      break;
    case Kind::Boolean:
      out += value.boolValue() ? "true" : "false";
      break;
    case Kind::Date:
      plist::appendDate(out, value.date());
      break;
    case Kind::Data:
      plist::appendBase64(out, value.data());
      break;
    // Values nested in a container are written by `json`, not by the cases above.
    case Kind::Dictionary:
    case Kind::Array:
      json.append(out, value);
      break;
  }
}
