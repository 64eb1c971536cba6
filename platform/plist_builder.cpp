/*
 * Assembles a Document from the inside out: finished values wait in pending_ until endContainer()
 * copies those of the innermost frame into one array in the arena and files the container in their
 * place. Keys are interned, so that a node carries a small id instead of the text. The bytes and
 * child arrays live in the document's arena, and finish() hands the document over, which leaves
 * the builder without one.
 */
#include "platform/plist_builder.h"

#include <algorithm>
#include <cstring>

namespace plist {

using detail::Node;

namespace {
constexpr std::uint32_t kDropped = ~std::uint32_t{0};
// Below this the hash table alone is quicker than mapping a table by number.
constexpr std::size_t kNumberedKeysFrom = std::size_t{1} << 20;
}  // namespace

DocumentBuilder::DocumentBuilder(std::size_t inputBytes) : document_(new Document) {
  // A library has a key of its own per track, about 1.5 KB of XML, and the
  // track IDs stay well below a number per 32 bytes of the file.
  std::size_t expectedKeys = inputBytes / 1024;
  document_->keys_.reserve(expectedKeys + 1);
  document_->keys_.emplace_back();  // id 0: no key
  spelledAsStored_.reserve(expectedKeys + 1);
  spelledAsStored_.push_back(0);
  // The size must stay a power of two, since intern() and growKeySlots() use size - 1 as a mask; 0
  // marks a free slot.
  document_->keySlots_.assign(1024, 0);
  followingKey_.assign(512, 0);
  if (inputBytes >= kNumberedKeysFrom) document_->numberedKeys_ = detail::NumberedKeys(inputBytes / 32);
}

void DocumentBuilder::setRoot(Node node) {
  auto* root = static_cast<Node*>(document_->arena_.allocate(sizeof(Node), alignof(Node)));
  *root = node;
  document_->root_ = root;
}

void DocumentBuilder::beginDictionary() {
  // The frame sets aside the container's own key, because the values inside use nextKey_ for
  // theirs.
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
  std::size_t count = pending_.size() - frame.firstPending;
  Node node = newNode(frame.dictionary ? Kind::Dictionary : Kind::Array);
  node.size = static_cast<std::uint32_t>(count);
  node.children = nullptr;
  if (count > 0) {
    auto* children = static_cast<Node*>(document_->arena_.allocate(count * sizeof(Node), alignof(Node)));
    // Children become contiguous here and must be copied before pending_ is cut back to where this
    // container began.
    std::memcpy(children, pending_.data() + frame.firstPending, count * sizeof(Node));
    node.children = children;
  }
  pending_.resize(frame.firstPending);
  // Put back before push(), so that the container is filed under the key it began with.
  nextKey_ = frame.key;
  push(node);
}

void DocumentBuilder::dropRepeatedKeys(std::size_t first) {
  // A new serial for each call makes the marks of earlier dictionaries stale without clearing the
  // arrays.
  std::uint32_t serial = ++dictionaryCount_;
  if (keySeenIn_.size() < document_->keys_.size()) {
    keySeenIn_.resize(document_->keys_.size() * 2, 0);
    keySeenAt_.resize(keySeenIn_.size(), 0);
  }
  bool repeated = false;
  for (std::size_t i = first; i < pending_.size(); ++i) {
    std::uint32_t id = pending_[i].key();
    if (keySeenIn_[id] == serial) {
      // The later value wins; the key keeps its first place.
      pending_[keySeenAt_[id]] = pending_[i];
      // With a=1, b=2, a=3 the first place now holds a=3 and the third is marked, so the pass
      // below leaves a=3, b=2.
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

bool DocumentBuilder::unforeseenKey(std::string_view text) {
  std::uint32_t id = intern(text);
  if (id > Node::kMaxKeyId) return false;
  // Indexed by key id, so it must cover every id in keys_ before the write; it records which key
  // came after the frame's last one.
  if (followingKey_.size() < document_->keys_.size()) followingKey_.resize(document_->keys_.size() * 2, 0);
  followingKey_[frames_.back().lastKey] = id;
  fileKey(id);
  return true;
}

std::uint32_t DocumentBuilder::intern(std::string_view text) {
  Document& doc = *document_;
  std::uint32_t* numbered = doc.numberedKeys_.idOf(text);
  if (numbered != nullptr) {
    // Id 0 stands for no key, so a zero here means that this number has not been seen yet.
    if (*numbered == 0) {
      std::uint32_t id = addKey(text);
      if (id <= Node::kMaxKeyId) *numbered = id;
      return id;
    }
    return *numbered;
  }
  std::size_t mask = doc.keySlots_.size() - 1;
  std::uint64_t hash = detail::hashKey(text);
  std::size_t slot = hash & mask;
  // Linear probing that wraps at the end: with 1024 slots, a hash of 2047 starts at slot 1023 and
  // goes on at 0. It ends because the table is kept at most half full.
  for (;; slot = (slot + 1) & mask) {
    std::uint64_t entry = doc.keySlots_[slot];
    if (entry == 0) break;
    std::uint32_t id = detail::slotKeyId(entry);
    if (detail::slotHashIs(entry, hash) && doc.keys_[id] == text) return id;
  }
  std::uint32_t id = addKey(text);
  if (id > Node::kMaxKeyId) return id;
  doc.keySlots_[slot] = detail::keySlot(hash, id);
  // At 1024 slots, a count of 513 doubles the table. This comes after the entry is stored, as
  // growing makes `slot` out of date.
  if (++doc.hashedKeys_ * 2 > doc.keySlots_.size()) growKeySlots();
  return id;
}

std::uint32_t DocumentBuilder::addKey(std::string_view text) {
  Document& doc = *document_;
  // The id returned lies just past the valid range; callers test for it, and nothing has been
  // stored by then.
  if (doc.keys_.size() > Node::kMaxKeyId) return Node::kMaxKeyId + 1;
  char* copy = static_cast<char*>(doc.arena_.allocate(text.size() + 1, 1));
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  auto id = static_cast<std::uint32_t>(doc.keys_.size());
  doc.keys_.emplace_back(copy, text.size());
  // A plain loop: find_first_of() calls memchr() once per byte of the key.
  auto notAsStored = [](char c) { return c == '<' || c == '&' || c == '\r' || c == '\0'; };
  // One flag per key, pushed together with keys_ so that an id indexes both.
  spelledAsStored_.push_back(std::none_of(text.begin(), text.end(), notAsStored) ? 1 : 0);
  return id;
}

void DocumentBuilder::growKeySlots() {
  Document& doc = *document_;
  std::vector<std::uint64_t> old(doc.keySlots_.size() * 2, 0);
  old.swap(doc.keySlots_);
  std::size_t mask = doc.keySlots_.size() - 1;
  for (std::uint64_t entry : old) {
    if (entry == 0) continue;
    // The entry itself yields its new home, so no key text is hashed again; entries are distinct,
    // so only a free slot is looked for.
    std::size_t slot = detail::slotHome(entry, mask);
    while (doc.keySlots_[slot] != 0) slot = (slot + 1) & mask;
    doc.keySlots_[slot] = entry;
  }
}

char* DocumentBuilder::storeBytes(std::string_view bytes) {
  char* copy = static_cast<char*>(document_->arena_.allocate(bytes.size() + 1, 1));
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = '\0';
  return copy;
}

char* DocumentBuilder::reserveText(std::size_t capacity) {
  // The extra byte is for the NUL that the commit writes at bytes[length], so a text may fill the
  // whole capacity.
  return static_cast<char*>(document_->arena_.allocate(capacity + 1, 1));
}

std::string_view DocumentBuilder::commitText(char* bytes, std::size_t length) {
  RecentText& recent = recentText();
  // A text equal to the recent one under the same key shares its copy, and the room at `bytes` is
  // given back. Callers must therefore go on with the returned view, not with `bytes`.
  if (recent.key == nextKey_ && recent.text == std::string_view(bytes, length)) {
    document_->arena_.shrinkLast(bytes, 0);
  } else {
    bytes[length] = '\0';
    document_->arena_.shrinkLast(bytes, length + 1);
    recent = RecentText{nextKey_, {bytes, length}};
  }
  fileBytes(Kind::Text, recent.text.data(), length);
  return recent.text;
}

void DocumentBuilder::commitBytes(Kind kind, char* bytes, std::size_t length) {
  bytes[length] = '\0';
  document_->arena_.shrinkLast(bytes, length + 1);
  fileBytes(kind, bytes, length);
}

std::shared_ptr<const Document> DocumentBuilder::finish() {
  return std::shared_ptr<const Document>(document_.release());
}

}  // namespace plist
