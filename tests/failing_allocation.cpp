#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the failing one; negative when none is armed. The
// plain malloc beneath keeps the hook working under AddressSanitizer, whose
// own operator new this replaces and whose malloc still checks every block.
std::atomic<long> left{-1};
std::atomic<bool> failed{false};
std::atomic<bool> lasting{false};  // every allocation from the failing one on fails

void* allocate(std::size_t size) noexcept {
  long count = left.load(std::memory_order_relaxed);
  while (count > 0 && !left.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {}
  if (count == 0) {
    failed.store(true, std::memory_order_relaxed);
    if (!lasting.load(std::memory_order_relaxed)) left.store(-1, std::memory_order_relaxed);
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}

}  // namespace

namespace failing_allocation {

void failAfter(std::size_t allocations) {
  failed.store(false, std::memory_order_relaxed);
  lasting.store(false, std::memory_order_relaxed);
  left.store(static_cast<long>(allocations), std::memory_order_relaxed);
}

void failFrom(std::size_t allocations) {
  failAfter(allocations);
  lasting.store(true, std::memory_order_relaxed);
}

bool disarm() {
  left.store(-1, std::memory_order_relaxed);
  return failed.load(std::memory_order_relaxed);
}

}  // namespace failing_allocation

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
