/*
 * Sorts a document's value, or a text or number made by the query, into the few kinds that queries
 * compare, and prints it again. A value from the document is kept beside its typed form, and
 * printing prefers it, so that even kinds with no comparable form can be written. Made values have
 * only their typed field to print from.
 */
#include "query/entry_value.h"

#include "plist/plist_scalar_text.h"
#include "query/value_text.h"

EntryValue EntryValue::of(plist::Value value) {
  EntryValue result;
  result.value_ = value;
  if (value.isNothing()) return result;
  switch (*value.kind()) {
    case plist::Kind::Integer:
      result.kind_ = Kind::Number;
      // The stored 64 bits are reinterpreted when the value is unsigned: bits that read as -1
      // become 18446744073709551615, not a negative number.
      result.number_ = value.isUnsigned() ? ExactNumber::unsignedInteger(static_cast<std::uint64_t>(value.integer()))
                                          : ExactNumber::integer(value.integer());
      break;
    case plist::Kind::Real:
      result.kind_ = Kind::Number;
      result.number_ = ExactNumber::real(value.real());
      break;
    case plist::Kind::Date:
      result.kind_ = Kind::Date;
      result.date_ = value.date();
      break;
    case plist::Kind::Text:
      result.kind_ = Kind::Text;
      result.text_ = *value.text();
      break;
    case plist::Kind::Boolean:
      result.kind_ = Kind::Boolean;
      result.boolean_ = value.boolValue();
      break;
    case plist::Kind::Data:
    case plist::Kind::Dictionary:
    case plist::Kind::Array:
      // These have no field to compare by; value_ alone carries them, for printing.
      result.kind_ = Kind::Other;
      break;
  }
  return result;
}

// Keeps a view and no copy, so the characters must outlive the result.
EntryValue EntryValue::text(std::string_view text) {
  EntryValue result;
  result.kind_ = Kind::Text;
  result.text_ = text;
  return result;
}

EntryValue EntryValue::number(ExactNumber number) {
  EntryValue result;
  result.kind_ = Kind::Number;
  result.number_ = number;
  return result;
}

void EntryValue::appendText(std::string& out, plist::JsonWriter& json) const {
  if (!value_.isNothing()) {
    appendValueText(out, value_, json);
  } else if (kind_ == Kind::Text) {
    out += text_;
  } else if (kind_ == Kind::Number) {
    // A made number with no whole 64-bit value, such as 2.5, appends nothing here, while
    // appendJson() writes null for it.
    if (std::optional<std::int64_t> whole = number_.wholeValue()) plist::appendInteger(out, *whole, false);
  }
}

void EntryValue::appendJson(std::string& out, plist::JsonWriter& json) const {
  if (!value_.isNothing()) {
    json.append(out, value_);
  } else if (kind_ == Kind::Text) {
    plist::appendJsonString(out, text_);
  } else if (kind_ == Kind::Number && number_.wholeValue()) {
    // A real that is whole prints as an integer: 3.0 gives 3.
    plist::appendInteger(out, *number_.wholeValue(), false);
  } else {
    out += "null";
  }
}
