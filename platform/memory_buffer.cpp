/*
 * Holds growing text in one run of pages and tracks line and column up to the first byte still
 * held. Giving pages back leaves every offset as it was, and so does a move to larger room. A move
 * does make pointers taken earlier stale.
 */
#include "platform/memory_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory_pages.h"

namespace plist {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

TextPosition TextPosition::after(std::string_view bytes) const {
  // Counted in two plain passes, which the compiler vectorises: the reader
  // counts every byte of a stream or a converted document this way.
  const auto lines = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  std::string_view lastLine = bytes;
  TextPosition position = *this;
  if (lines > 0) {
    lastLine = bytes.substr(bytes.rfind('\n') + 1);
    position.line += lines;
    position.column = 1;
  }
  position.column += static_cast<std::uint64_t>(
      std::count_if(lastLine.begin(), lastLine.end(), [](char c) { return !isContinuation(c); }));
  return position;
}

MemoryBuffer::~MemoryBuffer() {
  if (base_ != nullptr) unmapPages(base_, capacity_);
}

void MemoryBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  capacity = (capacity + pageSize() - 1) & ~(pageSize() - 1);
  char* moved = mapPages(capacity);
  if (moved == nullptr) throw std::bad_alloc();
  constexpr std::size_t kSlice = std::size_t{1} << 20;
  // Released pages are skipped: they hold nothing to copy and stay untouched in the new room.
  for (std::size_t done = released_ & ~(pageSize() - 1); done < size_;) {
    const std::size_t n = std::min(kSlice, size_ - done);
    std::memcpy(moved + done, base_ + done, n);
    clearPages(base_ + done, n & ~(pageSize() - 1));
    done += n;
  }
  if (base_ != nullptr) unmapPages(base_, capacity_);
  base_ = moved;
  capacity_ = capacity;
}

void MemoryBuffer::release(const char* upTo) {
  // Rounded down, as the page holding `upTo` may still be needed: with 4096-byte pages, offset
  // 10000 releases up to 8192.
  const auto to = static_cast<std::size_t>(upTo - base_) & ~(pageSize() - 1);
  if (to <= released_) return;
  positionOfHeld_ = positionOfHeld_.after(std::string_view(base_ + released_, to - released_));
  clearPages(base_ + released_, to - released_);
  released_ = to;
}

}  // namespace plist
