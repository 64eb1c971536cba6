#include "plist/arena.h"

#include <new>

#include "platform/memory_pages.h"

namespace plist {

std::size_t SpanTable::take(std::size_t count, char* bytes) {
  std::lock_guard lock(mutex_);
  auto isTaken = [this](std::size_t span) { return (taken_[span / 64] >> (span % 64) & 1) != 0; };
  // First fit: an arena alone takes its spans in order, from the first.
  std::size_t run = 0;
  std::size_t span = 0;
  for (; span < kMaxSpans && run < count; ++span) run = isTaken(span) ? 0 : run + 1;
  if (run < count) return kMaxSpans;
  const std::size_t first = span - count;
  for (std::size_t i = 0; i < count; ++i) {
    taken_[(first + i) / 64] |= std::uint64_t{1} << ((first + i) % 64);
    starts_[first + i] = bytes + i * kSpanBytes;
  }
  return first;
}

void SpanTable::give(std::size_t first, std::size_t count) {
  std::lock_guard lock(mutex_);
  for (std::size_t span = first; span < first + count; ++span) taken_[span / 64] &= ~(std::uint64_t{1} << (span % 64));
}

Arena::Block Arena::allocateInNewChunk(std::size_t bytes, std::size_t align) {
  std::size_t size = bytes + align;
  if (size > nextChunkBytes_ / 4) {
    // A large block gets a chunk of its own; the current chunk stays in use.
    Block chunk = newChunk(size);
    char* start = alignUp(chunk.bytes, align);
    return Block{start, chunk.ref + static_cast<Ref>(start - chunk.bytes)};
  }
  std::size_t chunkBytes = nextChunkBytes_;
  if (nextChunkBytes_ < kChunkBytes) nextChunkBytes_ *= 2;
  Block chunk = newChunk(chunkBytes);
  chunkBase_ = chunk.bytes;
  chunkRef_ = chunk.ref;
  char* start = alignUp(chunk.bytes, align);
  next_ = start + bytes;
  limit_ = chunk.bytes + chunkBytes;
  last_ = start;
  return Block{start, chunkRef_ + static_cast<Ref>(start - chunkBase_)};
}

Arena::Block Arena::newChunk(std::size_t size) {
  std::size_t spans = (size + kSpanBytes - 1) / kSpanBytes;
  if (spans > SpanTable::kMaxSpans) throw std::bad_alloc();
  // All that can throw comes before the mapping, which then cannot be lost.
  chunks_.reserve(chunks_.size() + 1);
  auto chunk = std::make_unique<Chunk>();
  PageUse use = PageUse::Plain;
  // The small first chunks fill before the next is made, so their pages are
  // all used: mapped at once, they spare a fault per page. Huge pages only
  // once the document is large, where they spare many faults and TLB misses.
  if (spansMapped_ >= kSpansBeforeHugePages || large_) {
    use = PageUse::Large;
  } else if (size < kChunkBytes) {
    use = PageUse::FilledSoon;
  }
  char* bytes = mapPages(size, use);
  if (bytes == nullptr) throw std::bad_alloc();
  chunk->bytes = bytes;
  chunk->size = size;
  const std::size_t first = spans_->take(spans, bytes);
  if (first == SpanTable::kMaxSpans) throw std::bad_alloc();  // the chunk unmaps its bytes
  chunk->spans = spans_.get();
  chunk->firstSpan = first;
  spansMapped_ += spans;
  mappedBytes_ += size;
  chunks_.push_back(std::move(chunk));
  return Block{bytes, static_cast<Ref>(first << kSpanBits)};
}

Arena::Chunk::~Chunk() {
  if (bytes != nullptr) unmapPages(bytes, size);
  if (spans != nullptr) spans->give(firstSpan, (size + kSpanBytes - 1) / kSpanBytes);
}

void Arena::shrinkLast(char* block, std::size_t keep) {
  if (block == last_ && block + keep <= next_) next_ = block + keep;
}

void Arena::releaseUnused() {
  if (next_ == nullptr) return;
  const std::uintptr_t page = pageSize();
  const auto from = (reinterpret_cast<std::uintptr_t>(next_) + page - 1) & ~(page - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(limit_);
  if (to > from) clearPages(reinterpret_cast<char*>(from), to - from);
}

void Arena::adopt(Arena& other) {
  chunks_.reserve(chunks_.size() + other.chunks_.size());
  for (auto& chunk : other.chunks_) chunks_.push_back(std::move(chunk));
  other.chunks_.clear();
  other.next_ = other.limit_ = other.last_ = other.chunkBase_ = nullptr;
}

}  // namespace plist
