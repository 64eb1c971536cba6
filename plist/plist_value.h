// Property-list values: an immutable document and cheap views into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace plist {

enum class Kind : std::uint8_t { Dictionary, Array, Text, Integer, Real, Boolean, Date, Data };

namespace detail {
// The 8-byte cell of a value: its kind and the id of its key are read here,
// in the loops over a dictionary's entries; what else the cell holds, and
// where, is the platform's own (plist_document.h).
struct Node {
  static constexpr std::uint32_t kKindBits = 4;
  static constexpr std::uint32_t kKeyShift = kKindBits + 2;

  std::uint32_t tag;  // kind, flags, key id
  std::uint32_t payload;

  Kind kind() const { return static_cast<Kind>(tag & ((1u << kKindBits) - 1)); }
  std::uint32_t key() const { return tag >> kKeyShift; }
};
static_assert(sizeof(Node) == 8);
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
  // A Date value as seconds from 2001-01-01T00:00:00Z, the binary format's own
  // unit; 0 for any other value.
  double date() const;
  bool isUnsigned() const;
  double real() const;
  // Whether this value and `other`, of any documents, are scalars stored
  // alike: one kind and form, texts and data byte for byte, numbers and
  // dates bit for bit. Containers and nothing are never stored alike, and
  // values that are not may still be equal (two NaN, dates in one second).
  bool storedAlike(const Value& other) const;
  // The id of the key this value stands under in its dictionary (as
  // Document::findKey gives it), or 0: comparing ids is cheaper than texts.
  std::uint32_t keyId() const { return node_ != nullptr ? node_->key() : 0; }
  // The text of that key; empty for an array's element or the root.
  std::string_view key() const;

  // Conversions every value kind answers (see text_conversions.h for texts).
  std::int32_t intValue() const;
  bool boolValue() const;

  // Collections: entries of a dictionary or elements of an array; 0 otherwise.
  std::size_t count() const;
  Value objectAtIndex(std::size_t index) const;    // arrays; nothing out of range
  Value objectForKey(std::string_view key) const;  // dictionaries, exact text
  // Under the key of id `keyId` (Document::findKey gives it): a caller that
  // asks every entry for one key finds it once.
  Value objectForKeyId(std::uint32_t keyId) const;
  // The value of a dictionary's entry `index` in the order they are walked;
  // nothing out of range.
  Value valueOfEntryAt(std::size_t index) const;
  // The key of that entry; empty out of range.
  std::string_view keyOfEntryAt(std::size_t index) const;
  // Where this value stands among the entries or elements of `container`, in
  // the order they are walked, or nothing where it is none of them.
  std::optional<std::size_t> indexIn(const Value& container) const;
  // Asks the processor to fetch a container's values ahead of their use: a
  // walk over entries that lie anywhere in a large document waits on memory
  // at each one otherwise.
  void prefetchEntries() const;
  // Fetches the value itself, which prefetchEntries() reads.
  void prefetchNode() const { __builtin_prefetch(node_); }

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
// of its values. How it is stored is the platform's own.
class Document {
 public:
  Value root() const;
  std::string_view keyText(std::uint32_t id) const { return keyTexts_[id]; }
  // The id of a key that some dictionary of the document uses, or 0.
  std::uint32_t findKey(std::string_view key) const;
  // One more than the largest key id: keyText() of 1 up to this visits every
  // key the document's dictionaries use.
  std::uint32_t keyIdCount() const;
  // Whether the key of `id` is a decimal number, as a library keys its
  // tracks by their IDs: known without reading its text.
  bool isNumberKey(std::uint32_t id) const;

 protected:
  Document() = default;
  ~Document() = default;
  const std::string_view* keyTexts_ = nullptr;  // by id, set once the document is built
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
