// The value that a query's key names in one entry, typed as the queries
// compare it.
#pragma once

#include <string>
#include <string_view>

#include "plist/plist_json.h"
#include "plist/plist_value.h"
#include "query/exact_number.h"

class EntryValue {
 public:
  enum class Kind : std::uint8_t { Absent, Number, Date, Text, Boolean, Other };

  EntryValue() = default;
  // A value of the entry's document; nothing is absent.
  static EntryValue of(plist::Value value);
  static EntryValue text(std::string_view text);
  static EntryValue number(ExactNumber number);

  Kind kind() const { return kind_; }
  const ExactNumber& number() const { return number_; }
  double date() const { return date_; }
  std::string_view text() const { return text_; }
  bool boolean() const { return boolean_; }
  // Whether it is a value of the document, whose texts live as long.
  bool isDocumentValue() const { return !value_.isNothing(); }

  // Appends what %{KEY} prints of the value.
  void appendText(std::string& out, plist::JsonWriter& json) const;
  // Appends the value as --json writes it, null where absent.
  void appendJson(std::string& out, plist::JsonWriter& json) const;

 private:
  Kind kind_ = Kind::Absent;
  bool boolean_ = false;
  ExactNumber number_ = ExactNumber::integer(0);
  double date_ = 0;
  std::string_view text_;
  plist::Value value_;  // of the document, when the value is one
};
