// How a document is stored, private to the platform: every value is an
// 8-byte node in the document's arena, and the keys of its dictionaries are
// named by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "plist/arena.h"
#include "plist/key_table.h"
#include "plist/plist_value.h"

namespace plist::detail {

// What the payload holds depends on the kind: a boolean 0 or 1; an integer
// itself when it fits in 32 bits, else (flagged wide) the reference of its 8
// bytes; a real the reference of its 8 bytes; a date its whole seconds when
// they fit in 32 bits, else (flagged wide) the reference of its 8 bytes of
// double; a text or data block the reference of its stored bytes (see
// storedBytes()); a container the reference of its child count, a 32-bit
// word followed by the children, contiguous. A dictionary's children carry
// their key's id, an array's carry none.
// The bits of a node's tag between its kind and its key id.
constexpr std::uint32_t kUnsignedFlag = 1u << Node::kKindBits;  // integer above INT64_MAX
constexpr std::uint32_t kWideFlag = 2u << Node::kKindBits;      // integer or date stored beside the node
constexpr std::uint32_t kMaxKeyId = (1u << (32 - Node::kKeyShift)) - 1;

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

// The document the reader builds.
class StoredDocument final : public Document {
 public:
  // `spans`, when given, is shared with the other parts of a document read
  // at once; this is one of them when `part`. A part of a few megabytes
  // fills the small first chunks of an arena at once.
  StoredDocument(std::size_t inputBytes, std::shared_ptr<SpanTable> spans, bool part)
      : arena(spans ? std::move(spans) : std::make_shared<SpanTable>(), part && inputBytes >= kLargePart),
        keys(inputBytes, kMaxKeyId) {}
  static constexpr std::size_t kLargePart = std::size_t{1} << 20;
  // Called once the last key is in: the texts by id stay where they are.
  void sealKeys() { keyTexts_ = keys.texts(); }

  static const StoredDocument& of(const Document* document) { return *static_cast<const StoredDocument*>(document); }

  std::string_view bytesOf(const Node* node) const { return storedBytes(arena.address(node->payload)); }
  // The child count of a container, and its first child.
  std::uint32_t countOf(const Node* node) const { return wordOf<std::uint32_t>(node); }
  const Node* childrenOf(const Node* node) const {
    return reinterpret_cast<const Node*>(arena.address(node->payload) + sizeof(std::uint32_t));
  }
  template <typename T>
  T wordOf(const Node* node) const {
    T value;
    std::memcpy(&value, arena.address(node->payload), sizeof value);
    return value;
  }

  Arena arena;
  KeyTable keys;
  const Node* root = nullptr;
};

}  // namespace plist::detail
