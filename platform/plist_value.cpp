/*
 * Reads values out of a finished document. A Value tests its node's kind first and gives an empty
 * result on a mismatch, so the document is followed only for a node that exists; what does not fit
 * in the node's payload is then fetched from the arena. Lookup by key turns the text into an id
 * once, through the numbered table or else the hash table, and then compares ids alone.
 */
#include "platform/plist_value.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/text_conversions.h"

namespace plist {

namespace detail {
std::uint64_t hashKey(std::string_view key) {
  // FNV-1a over 8-byte words: keys are short, and this runs once per key read.
  std::uint64_t h = 0xcbf29ce484222325ull ^ key.size();
  std::size_t i = 0;
  for (; i + 8 <= key.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    h = (h ^ word) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  // A key of 11 bytes leaves 3 here, zero-padded; one of 8 mixes a zero tail. The size in the seed
  // keeps keys apart that differ only in trailing NULs.
  std::uint64_t tail = 0;
  if (i < key.size()) std::memcpy(&tail, key.data() + i, key.size() - i);
  h = (h ^ tail) * 0x9e3779b97f4a7c15ull;
  // Multiplication carries only upwards, so the high half is folded into the low bits, which pick
  // the slot and are kept in it.
  return h ^ (h >> 32);
}

NumberedKeys::NumberedKeys(std::size_t limit)
    : ids_(limit > 0 ? static_cast<std::uint32_t*>(std::calloc(limit, sizeof(std::uint32_t))) : nullptr),
      limit_(ids_ ? limit : 0) {}

void NumberedKeys::Free::operator()(std::uint32_t* ids) const { std::free(ids); }

std::uint32_t* NumberedKeys::idOf(std::string_view key) const {
  // Nine digits stay below 10^9, so the number fits even a 32-bit size_t. "0" passes but "07" does
  // not, or it would share the id of "7".
  if (key.empty() || key.size() > 9 || (key[0] == '0' && key.size() > 1)) return nullptr;
  std::size_t number = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return nullptr;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number < limit_ ? &ids_[number] : nullptr;
}
}  // namespace detail

std::optional<Kind> Value::kind() const {
  if (node_ == nullptr) return std::nullopt;
  return node_->kind();
}

std::optional<std::string_view> Value::text() const {
  if (!is(Kind::Text)) return std::nullopt;
  return document_->bytesOf(node_);
}

std::string_view Value::data() const {
  if (!is(Kind::Data)) return {};
  return document_->bytesOf(node_);
}

std::int64_t Value::integer() const {
  if (!is(Kind::Integer)) return 0;
  if (node_->tag & detail::Node::kWideFlag) return document_->wordOf<std::int64_t>(node_);
  // The cast restores the sign: a payload of 0xFFFFFFFF is -1.
  return static_cast<std::int32_t>(node_->payload);
}

double Value::date() const {
  if (!is(Kind::Date)) return 0.0;
  if (node_->tag & detail::Node::kWideFlag) return document_->wordOf<double>(node_);
  return static_cast<std::int32_t>(node_->payload);
}

double Value::real() const { return is(Kind::Real) ? document_->wordOf<double>(node_) : 0.0; }

std::int32_t Value::intValue() const {
  if (node_ == nullptr) return 0;
  switch (node_->kind()) {
    case Kind::Integer:
      // Above INT64_MAX the stored word reads as negative, so clamping integer() would give the
      // minimum.
      return isUnsigned() ? std::numeric_limits<std::int32_t>::max() : clampToInt32(integer());
    case Kind::Real: {
      double r = real();
      // NaN fails both comparisons below, and converting it to an integer is undefined.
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
      return real() != 0.0;
    case Kind::Text:
      return textBoolValue(*text());
    default:
      return false;
  }
}

std::size_t Value::count() const {
  if (is(Kind::Dictionary) || is(Kind::Array)) return document_->countOf(node_);
  return 0;
}

Value Value::objectAtIndex(std::size_t index) const {
  if (!is(Kind::Array) || index >= document_->countOf(node_)) return {};
  return Value(document_, document_->childrenOf(node_) + index);
}

Value Value::objectForKey(std::string_view key) const {
  if (!is(Kind::Dictionary)) return {};
  std::uint32_t id = document_->findKey(key);
  if (id == 0) return {};
  const detail::Node* child = document_->childrenOf(node_);
  for (const detail::Node* stop = child + document_->countOf(node_); child != stop; ++child) {
    if (child->key() == id) return Value(document_, child);
  }
  return {};
}

Value::EntryIterator Value::begin() const {
  if (!is(Kind::Dictionary) && !is(Kind::Array)) return EntryIterator(document_, nullptr);
  return EntryIterator(document_, document_->childrenOf(node_));
}

Value::EntryIterator Value::end() const {
  if (!is(Kind::Dictionary) && !is(Kind::Array)) return EntryIterator(document_, nullptr);
  return EntryIterator(document_, document_->childrenOf(node_) + document_->countOf(node_));
}

std::uint32_t Document::findKey(std::string_view key) const {
  // A number below the limit is settled here, even as 0 for unknown, without a look at the hash
  // table.
  if (const std::uint32_t* numbered = numberedKeys_.idOf(key)) return *numbered;
  if (keySlots_.empty()) return 0;
  std::size_t mask = keySlots_.size() - 1;
  std::uint64_t hash = detail::hashKey(key);
  // The mask wraps correctly only for a power-of-two table, and a miss ends only at an empty slot,
  // so one must remain.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    std::uint64_t entry = keySlots_[slot];
    if (entry == 0) return 0;
    std::uint32_t id = detail::slotKeyId(entry);
    if (detail::slotHashIs(entry, hash) && keys_[id] == key) return id;
  }
}

}  // namespace plist
