#include "platform/memory_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace plist {

namespace {

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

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
  if (base_ != nullptr) ::munmap(base_, capacity_);
}

void MemoryBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  capacity = (capacity + pageSize() - 1) & ~(pageSize() - 1);
  void* mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* moved = static_cast<char*>(mapped);
  constexpr std::size_t kSlice = std::size_t{1} << 20;
  for (std::size_t done = released_ & ~(pageSize() - 1); done < size_;) {
    const std::size_t n = std::min(kSlice, size_ - done);
    std::memcpy(moved + done, base_ + done, n);
    ::madvise(base_ + done, n & ~(pageSize() - 1), MADV_DONTNEED);
    done += n;
  }
  if (base_ != nullptr) ::munmap(base_, capacity_);
  base_ = moved;
  capacity_ = capacity;
}

void MemoryBuffer::release(const char* upTo) {
  const auto to = static_cast<std::size_t>(upTo - base_) & ~(pageSize() - 1);
  if (to <= released_) return;
  positionOfHeld_ = positionOfHeld_.after(std::string_view(base_ + released_, to - released_));
  ::madvise(base_ + released_, to - released_, MADV_DONTNEED);
  released_ = to;
}

}  // namespace plist
