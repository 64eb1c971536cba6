// Bump allocator for a document: values and their bytes live in a few large
// chunks that never move. A block is named by a 32-bit reference as well as
// its address, so a value can name another in half a pointer's room.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plist {

// References count bytes in a space of 4 MiB spans, each the start of a
// chunk or a part of a large block. Arenas that share one table take their
// spans from it, so a reference of any of them names the same bytes in all:
// the parts of a document read at once join without a reference rewritten.
class SpanTable {
 public:
  static constexpr unsigned kSpanBits = 22;
  static constexpr std::size_t kSpanBytes = std::size_t{1} << kSpanBits;
  static constexpr std::size_t kMaxSpans = (std::size_t{1} << 32) >> kSpanBits;

  // The first of `count` free spans in a row, now taken and starting at
  // `bytes`; kMaxSpans when there are not so many.
  std::size_t take(std::size_t count, char* bytes);
  // Gives back spans that take() gave.
  void give(std::size_t first, std::size_t count);
  char* start(std::size_t span) const { return starts_[span]; }

 private:
  std::array<char*, kMaxSpans> starts_{};
  std::array<std::uint64_t, kMaxSpans / 64> taken_{};
  std::mutex mutex_;
};

class Arena {
 public:
  using Ref = std::uint32_t;
  struct Block {
    char* bytes;
    Ref ref;
  };

  // An arena with a table of its own, or one that shares `spans`. A `large`
  // one, that of a part of a large document, starts with chunks of a span
  // in huge pages, as that of the whole document comes to.
  Arena() : Arena(std::make_shared<SpanTable>()) {}
  explicit Arena(std::shared_ptr<SpanTable> spans, bool large = false)
      : spans_(std::move(spans)), large_(large), nextChunkBytes_(large ? kChunkBytes : kFirstChunkBytes) {}
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Uninitialised storage, aligned to `align` (a power of two no larger than
  // 16). Inline: the reader allocates once per value, and nearly always from
  // the current chunk. Throws std::bad_alloc when the system has no memory
  // left, or when the arenas of the table would outgrow what a reference can
  // name (4 GiB).
  Block allocate(std::size_t bytes, std::size_t align) {
    if (next_ != nullptr) {
      char* start = alignUp(next_, align);
      if (start <= limit_ && static_cast<std::size_t>(limit_ - start) >= bytes) {
        next_ = start + bytes;
        last_ = start;
        return Block{start, chunkRef_ + static_cast<Ref>(start - chunkBase_)};
      }
    }
    return allocateInNewChunk(bytes, align);
  }

  char* address(Ref ref) const { return spans_->start(ref >> kSpanBits) + (ref & (kSpanBytes - 1)); }

  // Gives back the tail of the most recent allocation, which began at `block`
  // and now keeps only `keep` bytes.
  void shrinkLast(char* block, std::size_t keep);

  const std::shared_ptr<SpanTable>& spans() const { return spans_; }
  // The bytes of the chunks this arena mapped, used or not.
  std::size_t mappedBytes() const { return mappedBytes_; }
  // Gives back the pages of the current chunk past its last block, which a
  // huge page may have brought in unused: the document keeps the arenas of
  // all its parts, each ending in such a chunk.
  void releaseUnused();
  // Takes over the chunks of `other`, which shares this arena's table: its
  // references stay good, and `other` is left empty. Both may allocate on.
  void adopt(Arena& other);

 private:
  static constexpr unsigned kSpanBits = SpanTable::kSpanBits;
  static constexpr std::size_t kSpanBytes = SpanTable::kSpanBytes;
  // Chunks are mapped whole, and from the kSpansBeforeHugePages-th on offered
  // to the system as huge pages: a large document then costs few page
  // faults. They start small and double, so a small document maps little.
  static constexpr std::size_t kSpansBeforeHugePages = 8;
  static constexpr std::size_t kFirstChunkBytes = std::size_t{64} << 10;
  static constexpr std::size_t kChunkBytes = kSpanBytes;
  struct Chunk {
    SpanTable* spans = nullptr;
    char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t firstSpan = 0;
    ~Chunk();
  };
  static char* alignUp(char* p, std::size_t align) {
    auto address = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((address + align - 1) & ~(std::uintptr_t{align} - 1));
  }
  Block allocateInNewChunk(std::size_t bytes, std::size_t align);
  // A new mapping of `size` bytes and the reference of its first byte.
  Block newChunk(std::size_t size);
  // Declared first, so that the chunks give their spans back before it goes.
  std::shared_ptr<SpanTable> spans_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  bool large_;
  std::size_t spansMapped_ = 0;  // by this arena itself, adopted ones aside
  std::size_t mappedBytes_ = 0;
  char* next_ = nullptr;
  char* limit_ = nullptr;
  char* last_ = nullptr;  // start of the latest block cut from the current chunk
  char* chunkBase_ = nullptr;
  Ref chunkRef_ = 0;
  std::size_t nextChunkBytes_;
};

}  // namespace plist
