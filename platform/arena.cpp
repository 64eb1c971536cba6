#include "platform/arena.h"

#include <sys/mman.h>

#include <new>

namespace plist {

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
  if (spans > kMaxSpans - spans_.size()) throw std::bad_alloc();
  // All that can throw comes before the mapping, which then cannot be lost.
  chunks_.reserve(chunks_.size() + 1);
  spans_.reserve(spans_.size() + spans);
  auto chunk = std::make_unique<Chunk>();
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
  // The small first chunks fill before the next is made, so their pages are
  // all used: mapped at once, they spare a fault per page.
  if (size < kChunkBytes && spans_.size() < kSpansBeforeHugePages) flags |= MAP_POPULATE;
#endif
  void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* bytes = static_cast<char*>(mapped);
#ifdef MADV_HUGEPAGE
  // A huge page is cleared whole at its first touch: worth it only once the
  // document is large, where it spares many faults and TLB misses.
  if (spans_.size() >= kSpansBeforeHugePages) ::madvise(bytes, size, MADV_HUGEPAGE);
#endif
  chunk->bytes = bytes;
  chunk->size = size;
  chunks_.push_back(std::move(chunk));
  auto ref = static_cast<Ref>(spans_.size() << kSpanBits);
  for (std::size_t i = 0; i < spans; ++i) spans_.push_back(bytes + i * kSpanBytes);
  return Block{bytes, ref};
}

Arena::Chunk::~Chunk() {
  if (bytes != nullptr) ::munmap(bytes, size);
}

void Arena::shrinkLast(char* block, std::size_t keep) {
  if (block == last_ && block + keep <= next_) next_ = block + keep;
}

}  // namespace plist
