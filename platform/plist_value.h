// Property-list values: an immutable document and cheap views into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/arena.h"

namespace plist {

enum class Kind : std::uint8_t { Dictionary, Array, Text, Integer, Real, Boolean, Date, Data };

namespace detail {

// One value of a document, 8 bytes. What the payload holds depends on the
// kind: a boolean 0 or 1; an integer itself when it fits in 32 bits, else
// (flagged wide) the reference of its 8 bytes; a real the reference of its 8
// bytes; a date its whole seconds when they fit in 32 bits, else (flagged
// wide) the reference of its 8 bytes of double; a text or data block the reference of its stored bytes (see
// storedBytes()); a container the reference of its child count, a 32-bit
// word followed by the children, contiguous. A dictionary's children carry
// their key's id, an array's carry none.
struct Node {
  static constexpr std::uint32_t kKindBits = 4;
  static constexpr std::uint32_t kUnsignedFlag = 1u << kKindBits;  // integer above INT64_MAX
  static constexpr std::uint32_t kWideFlag = 2u << kKindBits;  // integer or date stored beside the node
  static constexpr std::uint32_t kKeyShift = kKindBits + 2;
  static constexpr std::uint32_t kMaxKeyId = (1u << (32 - kKeyShift)) - 1;

  std::uint32_t tag;  // kind, flags, key id
  std::uint32_t payload;

  Kind kind() const { return static_cast<Kind>(tag & ((1u << kKindBits) - 1)); }
  std::uint32_t key() const { return tag >> kKeyShift; }
};
static_assert(sizeof(Node) == 8);

// Text and data are stored as their length, then their bytes, then a NUL. The
// length takes one byte below kLongBytes, else that byte and four more.
constexpr std::size_t kLongBytes = 255;
inline std::string_view storedBytes(const char* stored) {
  auto length = static_cast<unsigned char>(stored[0]);
  if (length < kLongBytes) return std::string_view(stored + 1, length);
  std::uint32_t longLength;
  std::memcpy(&longLength, stored + 1, sizeof longLength);
  return std::string_view(stored + 5, longLength);
}

// Hash of a dictionary key, for the document's key table.
std::uint64_t hashKey(std::string_view key);

// A slot of the key table holds the key's id and the low half of its hash,
// which picks the slot: probes and growth then rarely need the key's text,
// which in a large document is seldom in the cache. 0 is an empty slot.
inline std::uint64_t keySlot(std::uint64_t hash, std::uint32_t id) { return (hash << 32) | id; }
inline std::uint32_t slotKeyId(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
inline bool slotHashIs(std::uint64_t slot, std::uint64_t hash) { return (slot >> 32) == (hash & 0xFFFFFFFFu); }
inline std::size_t slotHome(std::uint64_t slot, std::size_t mask) { return static_cast<std::size_t>(slot >> 32) & mask; }

// The ids of the keys that are decimal numbers below a limit, by number. A
// library keys each track by its ID, and the IDs rise through the file: found
// here, they walk the table in order, where in the hash table each new key
// would cost a cache miss. Zeroed lazily, so only the pages of numbers in use
// take memory.
class NumberedKeys {
 public:
  explicit NumberedKeys(std::size_t limit = 0);
  // The place of the id of `key`, 0 while the key is unknown; null when the
  // key is not written as such a number (no sign, no leading zero).
  std::uint32_t* idOf(std::string_view key) const;

 private:
  struct Free {
    void operator()(std::uint32_t* ids) const;
  };
  std::unique_ptr<std::uint32_t[], Free> ids_;
  std::size_t limit_ = 0;
};

}  // namespace detail

class Document;

// A view of one value of a document, valid while the document lives. The
// default view is nothing: every operation on it gives nothing, 0 or false.
class Value {
 public:
  Value() = default;

  bool isNothing() const { return node_ == nullptr; }
  explicit operator bool() const { return node_ != nullptr; }
  bool is(Kind kind) const { return node_ != nullptr && node_->kind() == kind; }
  std::optional<Kind> kind() const;

  // The text of a Text value; nothing for any other value. The bytes are
  // followed by a NUL, so text()->data() is also a C string.
  std::optional<std::string_view> text() const;
  // The decoded bytes of a Data value.
  std::string_view data() const;
  // Integer as stored; `isUnsigned` tells that it lies above INT64_MAX and
  // reads as uint64_t.
  std::int64_t integer() const;
  // A Date value as seconds from 2001-01-01T00:00:00Z, the binary form's own
  // unit; 0 for any other value.
  double date() const;
  bool isUnsigned() const { return is(Kind::Integer) && (node_->tag & detail::Node::kUnsignedFlag); }
  double real() const;
  // The id of the key this value stands under in its dictionary (as
  // Document::findKey gives it), or 0: comparing ids is cheaper than texts.
  std::uint32_t keyId() const { return node_ != nullptr ? node_->key() : 0; }

  // Conversions every value kind answers (see text_conversions.h for texts).
  std::int32_t intValue() const;
  bool boolValue() const;

  // Collections: entries of a dictionary or elements of an array; 0 otherwise.
  std::size_t count() const;
  Value objectAtIndex(std::size_t index) const;  // arrays; nothing out of range
  Value objectForKey(std::string_view key) const;  // dictionaries, exact text

  struct Entry;
  class EntryIterator;
  // Dictionary entries in document order (a repeated key stands at its first
  // place, with its last value); array elements in order, with empty keys.
  EntryIterator begin() const;
  EntryIterator end() const;

 private:
  friend class Document;
  Value(const Document* document, const detail::Node* node) : document_(document), node_(node) {}
  const Document* document_ = nullptr;
  const detail::Node* node_ = nullptr;
};

struct Value::Entry {
  std::string_view key;
  Value value;
};

class Value::EntryIterator {
 public:
  EntryIterator(const Document* document, const detail::Node* node) : document_(document), node_(node) {}
  Entry operator*() const;  // inline below, so an unread key costs nothing
  EntryIterator& operator++() {
    ++node_;
    return *this;
  }
  bool operator==(const EntryIterator& other) const { return node_ == other.node_; }

 private:
  const Document* document_;
  const detail::Node* node_;
};

// A parsed property list. Immutable once built; shared by every holder of one
// of its values.
class Document {
 public:
  Value root() const { return Value(this, root_); }
  std::string_view keyText(std::uint32_t id) const { return keys_[id]; }
  // The id of a key that some dictionary of the document uses, or 0.
  std::uint32_t findKey(std::string_view key) const;

 private:
  friend class DocumentBuilder;
  friend class Value;
  Document() = default;
  std::string_view bytesOf(const detail::Node* node) const { return detail::storedBytes(arena_.at(node->payload)); }
  // The child count of a container, and its first child.
  std::uint32_t countOf(const detail::Node* node) const { return wordOf<std::uint32_t>(node); }
  const detail::Node* childrenOf(const detail::Node* node) const {
    return reinterpret_cast<const detail::Node*>(arena_.at(node->payload) + sizeof(std::uint32_t));
  }
  template <typename T>
  T wordOf(const detail::Node* node) const {
    T value;
    std::memcpy(&value, arena_.at(node->payload), sizeof value);
    return value;
  }

  Arena arena_;
  const detail::Node* root_ = nullptr;
  std::vector<std::string_view> keys_;  // by id; id 0 is no key
  std::vector<std::uint64_t> keySlots_;  // open addressing over the keys not in numberedKeys_
  detail::NumberedKeys numberedKeys_;
};

inline Value::Entry Value::EntryIterator::operator*() const {
  return Entry{document_->keyText(node_->key()), Value(document_, node_)};
}

// A value together with a share of its document.
struct SharedValue {
  std::shared_ptr<const Document> document;
  Value value;
};

}  // namespace plist
