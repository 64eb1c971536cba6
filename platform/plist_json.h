// Property-list values as compact JSON, one line per value. Texts become
// strings (bytes that are not UTF-8 become U+FFFD, so the line is always
// valid JSON), integers numbers, containers arrays and objects with their
// keys in document order. The kinds JSON lacks are written as the form says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist_value.h"

namespace plist {

enum class JsonForm {
  // For comparing this reader with others: reals {"real":"%.17g"}, dates
  // {"date":null}, data {"data":"<base64>"}.
  Tagged,
  // For scripts: a real as a number that holds a . or an exponent, so it reads
  // back as a real (NaN and infinities null); a date as the string
  // "YYYY-MM-DDTHH:MM:SSZ" (null where it has no such form); data as its
  // base64 string.
  Plain,
};

class JsonWriter {
 public:
  explicit JsonWriter(JsonForm form) : form_(form) {}

  // Appends the JSON of `value`; nothing gives null.
  void append(std::string& out, Value value);

 private:
  struct Level {
    Value::EntryIterator next, end;
    bool dictionary;
    bool first;
  };
  void appendScalar(std::string& out, Value value) const;
  void appendKey(std::string& out, std::string_view key, std::uint32_t keyId);

  // A key's JSON and its text, by key id: the entries of a library repeat
  // their keys, each escaped once here rather than every time, which takes
  // --json on the 100,000-track bench library from 2.13 to 1.75 times the
  // default listing's time.
  struct WrittenKey {
    std::string text;
    std::string json;  // "key":
  };

  JsonForm form_;
  std::vector<Level> stack_;  // kept between calls: one writer writes many entries
  std::vector<WrittenKey> keys_;
};

// The Tagged JSON of `value`.
std::string toJson(Value value);

// A JSON string of `text`, quotes included.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace plist
