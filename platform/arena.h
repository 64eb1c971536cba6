// Bump allocator for the parsed tree: values and their text live in a few large
// chunks that never move, so nodes can point at each other and at their bytes.
#pragma once

#include <cstddef>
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
  void* allocate(std::size_t bytes, std::size_t align);

  // Gives back the tail of the most recent allocation, which began at `block`
  // and now keeps only `keep` bytes.
  void shrinkLast(void* block, std::size_t keep);

 private:
  // Chunks are mapped whole and offered to the system as huge pages: a large
  // document then costs hundreds of page faults rather than tens of thousands.
  static constexpr std::size_t kChunkBytes = std::size_t{4} << 20;
  struct Chunk {
    char* bytes;
    std::size_t size;
    ~Chunk();
  };
  char* newChunk(std::size_t size);
  std::vector<std::unique_ptr<Chunk>> chunks_;
  char* next_ = nullptr;
  char* limit_ = nullptr;
  char* last_ = nullptr;  // start of the latest block cut from the current chunk
};

}  // namespace plist
