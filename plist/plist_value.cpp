/*
 * Reads values out of a stored document through small views, each a document and a pointer to one
 * node. An accessor tests the view and its kind first and gives an empty answer when they do not
 * fit; it then takes the value from the node's payload or asks the StoredDocument for its wider
 * word, bytes or children. A lookup by key text becomes one by key id, followed by a scan of the
 * dictionary's children.
 */
#include "plist/plist_value.h"

#include <functional>
#include <limits>

#include "plist/plist_document.h"
#include "plist/text_conversions.h"

namespace plist {

using detail::Node;
using detail::StoredDocument;

namespace {
const StoredDocument& stored(const Document* document) { return StoredDocument::of(document); }
}  // namespace

bool Value::isUnsigned() const { return is(Kind::Integer) && (node_->tag & detail::kUnsignedFlag); }

bool Value::storedAlike(const Value& other) const {
  if (node_ == nullptr || other.node_ == nullptr) return false;
  // The kind and its flags; the key id above them may differ.
  constexpr std::uint32_t kForm = (1u << Node::kKeyShift) - 1;
  // XOR leaves the bits that differ, and the mask keeps the lower six, kind and flags. From here
  // on both nodes have the same form.
  if (((node_->tag ^ other.node_->tag) & kForm) != 0) return false;
  switch (node_->kind()) {
    case Kind::Boolean:
      return node_->payload == other.node_->payload;
    case Kind::Integer:
    case Kind::Date:
      // A narrow value lies wholly in the payload; a wide one falls through to its 64-bit word.
      if (!(node_->tag & detail::kWideFlag)) return node_->payload == other.node_->payload;
      [[fallthrough]];
    case Kind::Real:
      // Compared as integers, so a NaN matches its own bits and 0.0 differs from -0.0.
      return stored(document_).wordOf<std::uint64_t>(node_) ==
             stored(other.document_).wordOf<std::uint64_t>(other.node_);
    case Kind::Text:
    case Kind::Data:
      return stored(document_).bytesOf(node_) == stored(other.document_).bytesOf(other.node_);
    case Kind::Dictionary:
    case Kind::Array:
      break;
  }
  return false;
}

std::optional<Kind> Value::kind() const {
  if (node_ == nullptr) return std::nullopt;
  return node_->kind();
}

std::optional<std::string_view> Value::text() const {
  if (!is(Kind::Text)) return std::nullopt;
  return stored(document_).bytesOf(node_);
}

std::string_view Value::data() const {
  if (!is(Kind::Data)) return {};
  return stored(document_).bytesOf(node_);
}

std::int64_t Value::integer() const {
  if (!is(Kind::Integer)) return 0;
  if (node_->tag & detail::kWideFlag) return stored(document_).wordOf<std::int64_t>(node_);
  // The payload is unsigned; the cast brings back the sign, so 0xFFFFFFFF reads as -1 rather than
  // 4294967295.
  return static_cast<std::int32_t>(node_->payload);
}

double Value::date() const {
  if (!is(Kind::Date)) return 0.0;
  if (node_->tag & detail::kWideFlag) return stored(document_).wordOf<double>(node_);
  return static_cast<std::int32_t>(node_->payload);
}

double Value::real() const { return is(Kind::Real) ? stored(document_).wordOf<double>(node_) : 0.0; }

std::int32_t Value::intValue() const {
  if (node_ == nullptr) return 0;
  switch (node_->kind()) {
    case Kind::Integer:
      // An unsigned value comes out of integer() negative and would clamp to the minimum, so it is
      // caught first.
      return isUnsigned() ? std::numeric_limits<std::int32_t>::max() : clampToInt32(integer());
    case Kind::Real: {
      double r = real();
      // NaN and values out of range are settled before the cast, which is undefined for them; the
      // rest truncates towards zero, so -2.9 gives -2.
      if (r != r) return 0;
      if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
      if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
      return static_cast<std::int32_t>(r);
    }
    case Kind::Boolean:
      return node_->payload != 0 ? 1 : 0;
    case Kind::Text:
      return textIntValue(*text());
    default:
      return 0;
  }
}

bool Value::boolValue() const {
  if (node_ == nullptr) return false;
  switch (node_->kind()) {
    case Kind::Boolean:
      return node_->payload != 0;
    case Kind::Integer:
      return integer() != 0;
    case Kind::Real:
      // NaN differs from 0.0 and so is true, though intValue() gives 0 for it.
      return real() != 0.0;
    case Kind::Text:
      return textBoolValue(*text());
    default:
      return false;
  }
}

std::size_t Value::count() const {
  if (is(Kind::Dictionary) || is(Kind::Array)) return stored(document_).countOf(node_);
  return 0;
}

Value Value::objectAtIndex(std::size_t index) const {
  if (!is(Kind::Array) || index >= stored(document_).countOf(node_)) return {};
  return Value(document_, stored(document_).childrenOf(node_) + index);
}

Value Value::valueOfEntryAt(std::size_t index) const {
  if (!is(Kind::Dictionary) || index >= stored(document_).countOf(node_)) return {};
  // A dictionary's children are its values; each carries the id of its key in its own tag.
  return Value(document_, stored(document_).childrenOf(node_) + index);
}

// An array's element or the root has id 0, which is looked up like any other, so entry 0 of the
// key texts must be empty.
std::string_view Value::key() const { return node_ != nullptr ? document_->keyText(node_->key()) : std::string_view(); }

std::string_view Value::keyOfEntryAt(std::size_t index) const {
  const Value value = valueOfEntryAt(index);
  return value.node_ != nullptr ? document_->keyText(value.node_->key()) : std::string_view();
}

std::optional<std::size_t> Value::indexIn(const Value& container) const {
  if (node_ == nullptr || document_ != container.document_ ||
      !(container.is(Kind::Dictionary) || container.is(Kind::Array))) {
    return std::nullopt;
  }
  const Node* first = stored(document_).childrenOf(container.node_);
  const Node* stop = first + stored(document_).countOf(container.node_);
  // std::less orders any two pointers, where a plain < between different arrays is unspecified.
  // Values nested deeper in the container lie outside this range and give nothing.
  if (std::less<const Node*>{}(node_, first) || !std::less<const Node*>{}(node_, stop)) return std::nullopt;
  return static_cast<std::size_t>(node_ - first);
}

void Value::prefetchEntries() const {
  if (is(Kind::Dictionary) || is(Kind::Array)) __builtin_prefetch(stored(document_).childrenOf(node_));
}

Value Value::objectForKey(std::string_view key) const {
  if (!is(Kind::Dictionary)) return {};
  // A key that no dictionary uses has id 0, which ends the search without a scan.
  return objectForKeyId(document_->findKey(key));
}

Value Value::objectForKeyId(std::uint32_t keyId) const {
  if (keyId == 0 || !is(Kind::Dictionary)) return {};
  const Node* child = stored(document_).childrenOf(node_);
  for (const Node* stop = child + stored(document_).countOf(node_); child != stop; ++child) {
    if (child->key() == keyId) return Value(document_, child);
  }
  return {};
}

Value::EntryIterator Value::begin() const {
  // With begin() and end() both null, a loop over a scalar or nothing runs zero times.
  if (!is(Kind::Dictionary) && !is(Kind::Array)) return EntryIterator(document_, nullptr);
  return EntryIterator(document_, stored(document_).childrenOf(node_));
}

Value::EntryIterator Value::end() const {
  if (!is(Kind::Dictionary) && !is(Kind::Array)) return EntryIterator(document_, nullptr);
  return EntryIterator(document_, stored(document_).childrenOf(node_) + stored(document_).countOf(node_));
}

Value Document::root() const { return Value(this, stored(this).root); }

std::uint32_t Document::findKey(std::string_view key) const { return stored(this).keys.find(key); }

// A node has 26 bits for its key id, so the count fits the narrower type.
std::uint32_t Document::keyIdCount() const { return static_cast<std::uint32_t>(stored(this).keys.idCount()); }

bool Document::isNumberKey(std::uint32_t id) const {
  return stored(this).keys.numberOf(id) != detail::KeyTable::kNoNumber;
}

}  // namespace plist
