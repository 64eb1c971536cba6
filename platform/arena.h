// Bump allocator for the parsed tree: values and their text live in a few large
// chunks that never move, so nodes can point at each other and at their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plist {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  Arena(Arena&&) = default;
  Arena& operator=(Arena&&) = default;

  // Uninitialised storage, aligned to `align` (a power of two no larger than 16).
  // Inline: the reader allocates once per value, and nearly always from the
  // current chunk.
  void* allocate(std::size_t bytes, std::size_t align) {
    if (next_ != nullptr) {
      char* start = alignUp(next_, align);
      if (start <= limit_ && static_cast<std::size_t>(limit_ - start) >= bytes) {
        next_ = start + bytes;
        last_ = start;
        return start;
      }
    }
    return allocateInNewChunk(bytes, align);
  }

  // Gives back the tail of the most recent allocation, which began at `block`
  // and now keeps only `keep` bytes.
  void shrinkLast(void* block, std::size_t keep);

 private:
  // Chunks are mapped whole and offered to the system as huge pages: a large
  // document then costs hundreds of page faults rather than tens of thousands.
  // They start small and double, so a small document maps little.
  static constexpr std::size_t kFirstChunkBytes = std::size_t{64} << 10;
  static constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
  struct Chunk {
    char* bytes;
    std::size_t size;
    ~Chunk();
  };
  static char* alignUp(char* p, std::size_t align) {
    auto address = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((address + align - 1) & ~(std::uintptr_t{align} - 1));
  }
  void* allocateInNewChunk(std::size_t bytes, std::size_t align);
  char* newChunk(std::size_t size);
  std::vector<std::unique_ptr<Chunk>> chunks_;
  char* next_ = nullptr;
  char* limit_ = nullptr;
  char* last_ = nullptr;  // start of the latest block cut from the current chunk
  std::size_t nextChunkBytes_ = kFirstChunkBytes;
};

}  // namespace plist
