// Writes property-list values as an XML document laid out as the music player
// writes its library file, so that any reader of such files reads it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plist/plist_json.h"  // TextSink
#include "plist/plist_value.h"

namespace plist {

class XmlWriter {
 public:
  // Everything goes to `out`, which hands it on whenever its block fills;
  // lines are made in place in that block, which must hold 1 KiB at least.
  explicit XmlWriter(TextSink& out) : out_(out) {}

  // The prolog, the DOCTYPE and <plist version="1.0">; endDocument() closes
  // the plist element.
  void beginDocument();
  void endDocument();

  // The key of the next value of the open dictionary. `key` must stay valid
  // until that value is written: the key is written with it, or dropped with
  // a value that has no XML form. `keyId`, the key's id in its document when
  // known, lets a key that entries repeat be escaped once.
  void key(std::string_view key, std::uint32_t keyId = 0) {
    pendingKey_ = key;
    pendingKeyId_ = keyId;
    keyPending_ = true;
  }
  // A value whole, containers with everything in them.
  void value(Value value);
  // A text value given as its bytes.
  void text(std::string_view text);
  // Containers whose contents the caller writes one by one.
  void beginDictionary();
  void beginArray();
  void end();

  // A piece of this writer's document written apart: `writer` goes on inside
  // the containers open here, and what it wrote is appended here with
  // append(), as if written here.
  void continueInside(const XmlWriter& writer) { open_ = writer.open_; }
  void append(std::string_view written) { out_.append(written); }

  // Whether a text or key written since the last call held a character that
  // XML 1.0 cannot carry (a control character other than tab, LF and CR, a
  // surrogate, U+FFFE, U+FFFF, or bytes that are not UTF-8), written as
  // U+FFFD; and whether a date that has no XML form (not finite, or outside
  // the years 1 to 9999) was left out with its key. Both are cleared by the
  // call, so that a caller can say so once per entry.
  bool replacedCharacters();
  bool droppedDates();

 private:
  char* startLine(std::size_t valueBytes);
  std::size_t markKey(std::string_view key, std::string& xml);
  std::string_view newKeyMarkup();
  char* startLineInPieces(std::string_view key, std::size_t valueBytes);
  void scalar(Value value);
  char* escape(char* at, std::string_view text, std::size_t& i, std::size_t stop);
  void data(std::string_view bytes);
  void beginContainer(bool dictionary);

  TextSink& out_;
  std::string scalar_;  // reused: the text of one line of data, or of a key not kept
  // True for a dictionary, one per open container; bytes, not bits, as each
  // line's indentation is its size.
  std::vector<std::uint8_t> open_;
  std::string_view pendingKey_;
  std::uint32_t pendingKeyId_ = 0;
  // A key's markup by key id: the entries of a library repeat their keys.
  struct WrittenKey {
    std::string text;
    std::string xml;        // <key>...</key>, then zeros
    std::size_t bytes = 0;  // of the markup
    bool replaced = false;
  };
  std::vector<WrittenKey> keys_;
  bool keyPending_ = false;
  bool replaced_ = false;
  bool dropped_ = false;
  // The walk of value() keeps its own stack: nesting can be deeper than the
  // call stack.
  struct Level {
    Value::EntryIterator next, end;
    bool dictionary;
  };
  std::vector<Level> walk_;
};

}  // namespace plist
