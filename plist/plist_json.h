// Property-list values as compact JSON, one line per value. Texts become
// strings (bytes that are not UTF-8 become U+FFFD, so the line is always
// valid JSON), integers numbers, containers arrays and objects with their
// keys in document order. The kinds JSON lacks are written as the dialect says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "plist/plist_value.h"

namespace plist {

enum class JsonDialect {
  // For comparing this reader with others: reals {"real":"%.17g"}, dates
  // {"date":null}, data {"data":"<base64>"}.
  Tagged,
  // For scripts: a real as a number that holds a . or an exponent, so it reads
  // back as a real (NaN and infinities null); a date as the string
  // "YYYY-MM-DDTHH:MM:SSZ" (null where it has no such text); data as its
  // base64 string.
  Plain,
};

// Where written text goes: a block of the deriving class's that is handed to
// take() whenever it fills, so that text of any length, one value included,
// passes through in pieces of at most the block's size and is never held whole.
class TextSink {
 public:
  void append(std::string_view bytes) {
    if (bytes.size() <= capacity_ - used_) {
      if (!bytes.empty()) std::memcpy(block_ + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      appendInPieces(bytes);
    }
  }
  void append(char c) {
    if (used_ == capacity_) drain();
    block_[used_++] = c;
  }
  // Hands on what the block holds.
  void drain();

  // For a writer that makes its bytes in place: room for `bytes` at the end of
  // the block, which is handed on first when it has less; `bytes` must not
  // pass capacity(). What is written there counts once advance() is given
  // where it ends.
  char* room(std::size_t bytes) {
    if (capacity_ - used_ < bytes) drain();
    return block_ + used_;
  }
  void advance(const char* end) { used_ = static_cast<std::size_t>(end - block_); }
  std::size_t capacity() const { return capacity_; }

 protected:
  TextSink() = default;
  ~TextSink() = default;
  // Before the first append: the deriving class's block, which it keeps.
  void useBlock(char* block, std::size_t capacity) {
    block_ = block;
    capacity_ = capacity;
  }
  virtual void take(std::string_view bytes) = 0;

 private:
  void appendInPieces(std::string_view bytes);

  char* block_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

// A sink that appends what is written to a string, once drained: for a
// writer whose text is wanted whole, or kept to be placed elsewhere later.
class StringSink final : public TextSink {
 public:
  explicit StringSink(std::string& out) : out_(out) { useBlock(block_, sizeof block_); }

 private:
  void take(std::string_view bytes) override { out_.append(bytes); }

  char block_[4096];
  std::string& out_;
};

class JsonWriter {
 public:
  explicit JsonWriter(JsonDialect dialect) : dialect_(dialect) {}

  // Writes the JSON of `value`; nothing gives null.
  void append(TextSink& out, Value value);
  void append(std::string& out, Value value);

 private:
  struct Level {
    Value::EntryIterator next, end;
    bool dictionary;
    bool first;
  };
  void appendScalar(TextSink& out, Value value);
  void appendKey(TextSink& out, std::string_view key, std::uint32_t keyId);
  // Climbs the walk to the next value to write, closing the containers it
  // finishes; false once the walk is done.
  bool nextValue(TextSink& out, Value& value);

  // A key's JSON and its text, by key id: the entries of a library repeat
  // their keys, each escaped once here rather than every time.
  struct WrittenKey {
    std::string text;
    std::string json;  // "key":
  };

  JsonDialect dialect_;
  std::vector<Level> stack_;  // kept between calls: one writer writes many entries
  std::vector<WrittenKey> keys_;
  std::string scalar_;  // reused: the text of one number, date or piece of data
};

// The Tagged JSON of `value`.
std::string toJson(Value value);

// Standard base64, padded, as appendBase64() of plist_scalar_text writes it.
void appendBase64(TextSink& out, std::string_view bytes);

// A JSON string of `text`, quotes included.
void appendJsonString(TextSink& out, std::string_view text);
void appendJsonString(std::string& out, std::string_view text);

}  // namespace plist
