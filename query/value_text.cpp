/*
 * Turns a property list value into text by its kind. Texts, booleans, data and containers go
 * straight to the sink, while numbers and dates are first formed in the caller's scratch string
 * and appended at the end.
 */
#include "query/value_text.h"

#include "plist/plist_scalar_text.h"

void writeValueText(plist::TextSink& out, plist::Value value, plist::JsonWriter& json, std::string& scratch) {
  using plist::Kind;
  if (value.isNothing()) return;
  // The caller's string may still hold the last value, which the final append would print again.
  scratch.clear();
  switch (*value.kind()) {
    case Kind::Text:
      out.append(*value.text());
      return;
    case Kind::Integer:
      plist::appendInteger(scratch, value.integer(), value.isUnsigned());
      break;
    case Kind::Real:
      plist::appendShortestReal(scratch, value.real());
      break;
    case Kind::Boolean:
      out.append(value.boolValue() ? "true" : "false");
      return;
    case Kind::Date:
      plist::appendDate(scratch, value.date());
      break;
    case Kind::Data:
      plist::appendBase64(out, value.data());
      return;
    case Kind::Dictionary:
    case Kind::Array:
      json.append(out, value);
      return;
  }
  out.append(scratch);
}

void appendValueText(std::string& out, plist::Value value, plist::JsonWriter& json) {
  plist::StringSink sink(out);
  std::string scratch;
  writeValueText(sink, value, json, scratch);
  sink.drain();
}
