// Builds a document from a stream of values, as a reader meets them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "plist/plist_document.h"
#include "plist/plist_value.h"

namespace plist {

// The reader keeps the structure valid: inside a dictionary every value is
// preceded by key(), inside an array none is, and every container is ended.
class DocumentBuilder {
 public:
  // `inputBytes`, the size of the input when known, sizes the key table.
  // The builders of a document read in parts at once share the table of
  // `spans`; that of a `part` hands its values to that of the whole.
  explicit DocumentBuilder(std::size_t inputBytes = 0, std::shared_ptr<SpanTable> spans = nullptr, bool part = false);

  void beginDictionary();
  void beginArray();
  void endContainer();
  bool containerOpen() const { return !frames_.empty(); }
  std::size_t depth() const { return frames_.size(); }
  bool inDictionary() const { return !frames_.empty() && frames_.back().dictionary; }
  // Whether the innermost dictionary has a key that waits for its value.
  bool keyPending() const { return nextKey_ != 0; }

  // The key of the next value; false when the document has more distinct keys
  // than a node can name. Inline for its common case, the key that followed
  // the previous key last time.
  bool key(std::string_view text) {
    std::uint32_t& previous = frames_.back().lastKey;
    std::uint32_t id = followingKey_[previous];
    if (id == 0 || document_->keys.text(id) != text) return unforeseenKey(text);
    fileKey(id);
    return true;
  }

  // The key that followed the latest key of the innermost dictionary last
  // time, when the input spells it as stored (no '<', '&', CR or NUL in it),
  // else a view with null data: the reader may then match the input against
  // it rather than scan for the end of the key.
  std::string_view foreseenKey() const {
    std::uint32_t id = followingKey_[frames_.back().lastKey];
    return spelledAsStored_[id] ? document_->keys.text(id) : std::string_view();
  }
  // Files the key foreseenKey() gave as the key of the next value.
  void takeForeseenKey() { fileKey(followingKey_[frames_.back().lastKey]); }

  // A stored text or data block, to be filed again by sharedText() or sharedData().
  using Stored = Arena::Ref;

  // A text equal to the latest text under the same key shares its bytes: a
  // library repeats artist, album, genre and kind from track to track.
  void text(std::string_view bytes) {
    RecentText& recent = recentText();
    if (!recent.holds(nextKey_, bytes)) recent = RecentText{nextKey_, storeBytes(bytes)};
    fileBytes(Kind::Text, recent.stored.ref);
  }
  // Room for a text of at most `capacity` bytes that the reader decodes in
  // place; commitText() then files its first `length` bytes as the next value
  // (sharing another text's bytes, as text() does). Nothing else may be
  // filed in between. Every text, key and data block is stored with a NUL
  // after its bytes.
  char* reserveText(std::size_t capacity);
  Stored commitText(std::size_t length);

  // The scalars are inline: the reader files one per element.
  void integer(std::int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX)
      push(newNode(Kind::Integer, static_cast<std::uint32_t>(value)));
    else
      wideInteger(value, 0);
  }
  void unsignedInteger(std::uint64_t value) {
    if (value <= static_cast<std::uint64_t>(INT64_MAX))
      integer(static_cast<std::int64_t>(value));
    else
      wideInteger(static_cast<std::int64_t>(value), detail::kUnsignedFlag);
  }
  void real(double value);
  void boolean(bool value) { push(newNode(Kind::Boolean, value ? 1 : 0)); }
  // Seconds from 2001-01-01T00:00:00Z; any double, NaN included.
  void date(double seconds);
  char* reserveData(std::size_t capacity) { return reserveText(capacity); }
  Stored commitData(std::size_t length);
  // Files again a text or data block that commitText() or commitData() stored.
  void sharedText(Stored stored) { fileBytes(Kind::Text, stored); }
  void sharedData(Stored stored) { fileBytes(Kind::Data, stored); }

  // A part of the document read by another builder that shares this one's
  // spans, from where this one stands: `part` began with the container
  // innermost here, and holds it still, with no key pending. Its values go
  // into that container as if read here, and its keys join this document's
  // in the order they were met; `renamed` gets the id each of them has here,
  // for renamePartKeys(). False when the ids are used up. `part` then holds
  // no arena of its own.
  bool takePart(DocumentBuilder& part, std::vector<std::uint32_t>& renamed);
  // Gives the values inside the containers of a part that takePart() took
  // the ids their keys have in the whole document: work of the part's own
  // thread, while the whole goes on.
  void renamePartKeys(const std::vector<std::uint32_t>& renamed);
  const std::shared_ptr<SpanTable>& spans() const { return document_->arena.spans(); }
  // The memory the builder holds: its arena's chunks and the values of the
  // containers still open.
  std::size_t heldBytes() const { return document_->arena.mappedBytes() + pending_.capacity() * sizeof(detail::Node); }
  // Once a part is read: the memory its arena holds and will not use.
  void releaseUnused() { document_->arena.releaseUnused(); }

  // The finished document; the builder is spent afterwards. Throws
  // std::bad_alloc, the builder then holding its document still.
  std::shared_ptr<const Document> finish();

 private:
  struct Frame {
    std::size_t firstPending;
    std::uint32_t key;      // the container's own key in its parent
    std::uint32_t lastKey;  // the latest key read inside this dictionary
    bool dictionary;
    // One bit per key id modulo 64 for the keys read so far: while no bit is
    // met twice, no key repeats, and the dictionary needs no dropRepeatedKeys().
    bool maybeRepeated;
    std::uint64_t keyBits;
  };

  static detail::Node newNode(Kind kind, std::uint32_t payload) {
    return detail::Node{static_cast<std::uint32_t>(kind), payload};
  }
  // Files a value in the innermost open container, or as the root.
  void push(detail::Node node) {
    node.tag |= nextKey_ << detail::Node::kKeyShift;
    nextKey_ = 0;
    if (frames_.empty())
      setRoot(node);
    else
      pending_.push_back(node);
  }
  // Makes `id` the key of the next value, in the innermost dictionary.
  void fileKey(std::uint32_t id) {
    Frame& frame = frames_.back();
    std::uint64_t bit = std::uint64_t{1} << (id % 64);
    frame.maybeRepeated |= (frame.keyBits & bit) != 0;
    frame.keyBits |= bit;
    frame.lastKey = id;
    nextKey_ = id;
  }
  void setRoot(detail::Node node);
  void wideInteger(std::int64_t value, std::uint32_t flags);
  struct StoredBytes {
    Stored ref;
    std::string_view bytes;
  };
  // A copy of `bytes` in the document, as detail::storedBytes() reads it.
  StoredBytes storeBytes(std::string_view bytes);
  // Seals the block reserveText() gave, holding `length` bytes.
  StoredBytes sealReserved(std::size_t length);
  void fileBytes(Kind kind, Stored stored) { push(newNode(kind, stored)); }
  // The latest text filed under a key (0 in arrays), by key id modulo
  // kRecentTexts; the first holds no key id.
  struct RecentText {
    std::uint32_t key = ~std::uint32_t{0};
    StoredBytes stored{0, {}};
    bool holds(std::uint32_t textKey, std::string_view bytes) const { return key == textKey && stored.bytes == bytes; }
  };
  static constexpr std::size_t kRecentTexts = 64;
  RecentText& recentText() { return recentTexts_[nextKey_ % kRecentTexts]; }
  bool unforeseenKey(std::string_view text);
  // The id of `text`, a new one when it is new; above detail::kMaxKeyId when
  // the ids are used up.
  std::uint32_t internKey(std::string_view text);
  // Makes room for the key `id` a new key may have; gives `id` back.
  std::uint32_t keyFiled(std::uint32_t id);
  void dropRepeatedKeys(std::size_t first);

  std::unique_ptr<detail::StoredDocument> document_;
  std::vector<detail::Node> pending_;  // children of the open containers
  std::vector<Frame> frames_;
  std::uint32_t nextKey_ = 0;
  // For dropping repeated keys: the dictionary that last used each key, and where.
  std::vector<std::uint32_t> keySeenIn_;
  std::vector<std::uint32_t> keySeenAt_;
  std::uint32_t dictionaryCount_ = 0;
  // The key that followed each key last time: dictionaries of one kind list
  // their keys in the same order, so most keys are found without hashing.
  std::vector<std::uint32_t> followingKey_;
  std::vector<std::uint8_t> spelledAsStored_;  // by key id: 1 or 0
  std::array<RecentText, kRecentTexts> recentTexts_{};
  Arena::Block reserved_{nullptr, 0};  // the block of the latest reserveText()
};

}  // namespace plist
