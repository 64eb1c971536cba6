#include "plist/plist_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/memory_pages.h"

namespace plist {

using detail::Node;

namespace {
constexpr std::uint32_t kDropped = ~std::uint32_t{0};

// Copies `bytes` from the end of the pending values to `to`, giving back the
// pages behind the copy as it goes: a large container is then not held twice,
// in the pending values and in the document.
void moveTail(char* to, const char* from, std::size_t bytes) {
  constexpr std::size_t kSlice = std::size_t{1} << 20;
  if (bytes <= 2 * kSlice) {
    std::memcpy(to, from, bytes);
    return;
  }
  const std::uintptr_t page = pageSize();
  // Pages holding values before `from` are kept: they are still pending.
  std::uintptr_t releasedTo = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
  for (std::size_t done = 0; done < bytes;) {
    std::size_t n = std::min(kSlice, bytes - done);
    std::memcpy(to + done, from + done, n);
    done += n;
    std::uintptr_t copiedTo = (reinterpret_cast<std::uintptr_t>(from) + done) & ~(page - 1);
    if (copiedTo > releasedTo) {
      discardPages(reinterpret_cast<char*>(releasedTo), copiedTo - releasedTo);
      releasedTo = copiedTo;
    }
  }
}
}  // namespace

DocumentBuilder::DocumentBuilder(std::size_t inputBytes, std::shared_ptr<SpanTable> spans, bool part)
    : document_(new detail::StoredDocument(inputBytes, std::move(spans), part)) {
  spelledAsStored_.reserve(inputBytes / 1024 + 1);
  spelledAsStored_.push_back(0);
  followingKey_.assign(512, 0);
}

void DocumentBuilder::setRoot(Node node) {
  Arena::Block block = document_->arena.allocate(sizeof(Node), alignof(Node));
  std::memcpy(block.bytes, &node, sizeof node);
  document_->root = reinterpret_cast<const Node*>(block.bytes);
}

void DocumentBuilder::wideInteger(std::int64_t value, std::uint32_t flags) {
  Arena::Block block = document_->arena.allocate(sizeof value, alignof(std::int64_t));
  std::memcpy(block.bytes, &value, sizeof value);
  Node node = newNode(Kind::Integer, block.ref);
  node.tag |= detail::kWideFlag | flags;
  push(node);
}

void DocumentBuilder::real(double value) {
  Arena::Block block = document_->arena.allocate(sizeof value, alignof(double));
  std::memcpy(block.bytes, &value, sizeof value);
  push(newNode(Kind::Real, block.ref));
}

void DocumentBuilder::date(double seconds) {
  // Dates of whole seconds from 1933 to 2069, every date an export holds, fit
  // in the node; the exact bits are compared so that -0.0 keeps its sign.
  if (seconds >= INT32_MIN && seconds <= INT32_MAX) {
    auto whole = static_cast<std::int32_t>(seconds);
    if (std::bit_cast<std::uint64_t>(static_cast<double>(whole)) == std::bit_cast<std::uint64_t>(seconds)) {
      push(newNode(Kind::Date, static_cast<std::uint32_t>(whole)));
      return;
    }
  }
  Arena::Block block = document_->arena.allocate(sizeof seconds, alignof(double));
  std::memcpy(block.bytes, &seconds, sizeof seconds);
  Node node = newNode(Kind::Date, block.ref);
  node.tag |= detail::kWideFlag;
  push(node);
}

void DocumentBuilder::beginDictionary() {
  frames_.push_back(Frame{pending_.size(), nextKey_, 0, true, false, 0});
  nextKey_ = 0;
}

void DocumentBuilder::beginArray() {
  frames_.push_back(Frame{pending_.size(), nextKey_, 0, false, false, 0});
  nextKey_ = 0;
}

void DocumentBuilder::endContainer() {
  Frame frame = frames_.back();
  frames_.pop_back();
  if (frame.maybeRepeated) dropRepeatedKeys(frame.firstPending);
  // The count, then the children: a container is one block. The arena holds
  // less than 2^32 bytes, so the count fits.
  std::size_t children = pending_.size() - frame.firstPending;
  auto count = static_cast<std::uint32_t>(children);
  Arena::Block block = document_->arena.allocate(sizeof count + children * sizeof(Node), alignof(Node));
  std::memcpy(block.bytes, &count, sizeof count);
  if (children > 0) {
    moveTail(block.bytes + sizeof count, reinterpret_cast<const char*>(pending_.data() + frame.firstPending),
             children * sizeof(Node));
  }
  pending_.resize(frame.firstPending);
  nextKey_ = frame.key;
  push(newNode(frame.dictionary ? Kind::Dictionary : Kind::Array, block.ref));
}

void DocumentBuilder::dropRepeatedKeys(std::size_t first) {
  std::uint32_t serial = ++dictionaryCount_;
  if (keySeenIn_.size() < document_->keys.idCount()) {
    keySeenIn_.resize(document_->keys.idCount() * 2, 0);
    keySeenAt_.resize(keySeenIn_.size(), 0);
  }
  bool repeated = false;
  for (std::size_t i = first; i < pending_.size(); ++i) {
    std::uint32_t id = pending_[i].key();
    if (keySeenIn_[id] == serial) {
      // The later value wins; the key keeps its first place.
      pending_[keySeenAt_[id]] = pending_[i];
      pending_[i].tag = kDropped;
      repeated = true;
    } else {
      keySeenIn_[id] = serial;
      keySeenAt_[id] = static_cast<std::uint32_t>(i);
    }
  }
  if (!repeated) return;
  std::size_t kept = first;
  for (std::size_t i = first; i < pending_.size(); ++i) {
    if (pending_[i].tag != kDropped) pending_[kept++] = pending_[i];
  }
  pending_.resize(kept);
}

std::uint32_t DocumentBuilder::internKey(std::string_view text) {
  std::uint32_t id = document_->keys.intern(text, document_->arena);
  // A plain loop: find_first_of() calls memchr() once per byte of the key.
  auto notAsStored = [](char c) { return c == '<' || c == '&' || c == '\r' || c == '\0'; };
  if (id == spelledAsStored_.size())
    spelledAsStored_.push_back(std::none_of(text.begin(), text.end(), notAsStored) ? 1 : 0);
  return keyFiled(id);
}

std::uint32_t DocumentBuilder::keyFiled(std::uint32_t id) {
  if (id <= detail::kMaxKeyId && followingKey_.size() < document_->keys.idCount()) {
    followingKey_.resize(document_->keys.idCount() * 2, 0);
  }
  return id;
}

bool DocumentBuilder::unforeseenKey(std::string_view text) {
  std::uint32_t id = internKey(text);
  if (id > detail::kMaxKeyId) return false;
  followingKey_[frames_.back().lastKey] = id;
  fileKey(id);
  return true;
}

bool DocumentBuilder::takePart(DocumentBuilder& part, std::vector<std::uint32_t>& renamed) {
  const detail::KeyTable& keys = part.document_->keys;
  renamed.assign(keys.idCount(), 0);
  for (std::uint32_t id = 1; id < keys.idCount(); ++id) {
    std::uint32_t here = document_->keys.internStored(keys.text(id), keys.numberOf(id));
    if (here == spelledAsStored_.size()) spelledAsStored_.push_back(part.spelledAsStored_[id]);
    renamed[id] = keyFiled(here);
    if (here > detail::kMaxKeyId) return false;
  }
  constexpr std::uint32_t kUnkeyed = (1u << Node::kKeyShift) - 1;
  const bool dictionary = frames_.back().dictionary;
  for (Node node : part.pending_) {
    if (dictionary) fileKey(renamed[node.key()]);
    node.tag &= kUnkeyed;
    push(node);
  }
  document_->arena.adopt(part.document_->arena);
  return true;
}

void DocumentBuilder::renamePartKeys(const std::vector<std::uint32_t>& renamed) {
  constexpr std::uint32_t kUnkeyed = (1u << Node::kKeyShift) - 1;
  // The containers yet to walk, by their blocks: nesting may run deep.
  std::vector<const Node*> containers;
  auto walk = [&](const Node& node) {
    if (node.kind() == Kind::Dictionary || node.kind() == Kind::Array) containers.push_back(&node);
  };
  for (const Node& node : pending_) walk(node);
  while (!containers.empty()) {
    const Node* container = containers.back();
    containers.pop_back();
    auto* children = const_cast<Node*>(document_->childrenOf(container));
    for (std::uint32_t i = 0, count = document_->countOf(container); i < count; ++i) {
      children[i].tag = (children[i].tag & kUnkeyed) | renamed[children[i].key()] << Node::kKeyShift;
      walk(children[i]);
    }
  }
}

namespace {
// The length of `length` as stored before the bytes.
std::size_t lengthBytes(std::size_t length) { return length < detail::kLongBytes ? 1 : 5; }

void storeLength(char* at, std::size_t length) {
  if (length < detail::kLongBytes) {
    at[0] = static_cast<char>(length);
    return;
  }
  at[0] = static_cast<char>(detail::kLongBytes);
  auto longLength = static_cast<std::uint32_t>(length);
  std::memcpy(at + 1, &longLength, sizeof longLength);
}
}  // namespace

DocumentBuilder::StoredBytes DocumentBuilder::storeBytes(std::string_view bytes) {
  std::size_t header = lengthBytes(bytes.size());
  Arena::Block block = document_->arena.allocate(header + bytes.size() + 1, 1);
  storeLength(block.bytes, bytes.size());
  char* copy = block.bytes + header;
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = '\0';
  return StoredBytes{block.ref, {copy, bytes.size()}};
}

char* DocumentBuilder::reserveText(std::size_t capacity) {
  // Room for the longer length field; the bytes go where the shorter leaves them.
  reserved_ = document_->arena.allocate(capacity + lengthBytes(capacity) + 1, 1);
  return reserved_.bytes + 1;
}

DocumentBuilder::StoredBytes DocumentBuilder::sealReserved(std::size_t length) {
  char* block = reserved_.bytes;
  char* bytes = block + 1;
  std::size_t header = lengthBytes(length);
  if (header != 1) {
    std::memmove(block + header, bytes, length);
    bytes = block + header;
  }
  storeLength(block, length);
  bytes[length] = '\0';
  document_->arena.shrinkLast(block, header + length + 1);
  return StoredBytes{reserved_.ref, {bytes, length}};
}

DocumentBuilder::Stored DocumentBuilder::commitText(std::size_t length) {
  RecentText& recent = recentText();
  if (recent.holds(nextKey_, std::string_view(reserved_.bytes + 1, length))) {
    document_->arena.shrinkLast(reserved_.bytes, 0);
  } else {
    recent = RecentText{nextKey_, sealReserved(length)};
  }
  fileBytes(Kind::Text, recent.stored.ref);
  return recent.stored.ref;
}

DocumentBuilder::Stored DocumentBuilder::commitData(std::size_t length) {
  Stored stored = sealReserved(length).ref;
  fileBytes(Kind::Data, stored);
  return stored;
}

std::shared_ptr<const Document> DocumentBuilder::finish() {
  document_->sealKeys();
  // Moved rather than released: should the shared pointer's own allocation
  // fail, the builder keeps its document, in which the threads of the parts
  // it took may still be renaming keys.
  return std::shared_ptr<const Document>(std::move(document_));
}

}  // namespace plist
