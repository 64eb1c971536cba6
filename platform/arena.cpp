#include "platform/arena.h"

#include <sys/mman.h>

#include <new>

namespace plist {

void* Arena::allocateInNewChunk(std::size_t bytes, std::size_t align) {
  std::size_t size = bytes + align;
  if (size > nextChunkBytes_ / 4) {
    // A large block gets a chunk of its own; the current chunk stays in use.
    return alignUp(newChunk(size), align);
  }
  std::size_t chunkBytes = nextChunkBytes_;
  if (nextChunkBytes_ < kChunkBytes) nextChunkBytes_ *= 2;
  char* base = newChunk(chunkBytes);
  char* start = alignUp(base, align);
  next_ = start + bytes;
  limit_ = base + chunkBytes;
  last_ = start;
  return start;
}

char* Arena::newChunk(std::size_t size) {
  void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(bytes, size, MADV_HUGEPAGE);
#endif
  chunks_.emplace_back(new Chunk{static_cast<char*>(bytes), size});
  return static_cast<char*>(bytes);
}

Arena::Chunk::~Chunk() { ::munmap(bytes, size); }

void Arena::shrinkLast(void* block, std::size_t keep) {
  char* p = static_cast<char*>(block);
  if (p == last_ && p + keep <= next_) next_ = p + keep;
}

}  // namespace plist
