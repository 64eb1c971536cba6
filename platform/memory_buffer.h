// Bytes the reader made itself (a stream read to its end, a UTF-16 document
// converted to UTF-8), in memory whose pages go back to the system as the
// reader leaves them behind, as a mapped file's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plist {

// A position in UTF-8 text: line and column, in characters, counted from 1.
struct TextPosition {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  // The position after `bytes`, read from this one.
  TextPosition after(std::string_view bytes) const;
};

class MemoryBuffer {
 public:
  MemoryBuffer() = default;
  ~MemoryBuffer();
  MemoryBuffer(const MemoryBuffer&) = delete;
  MemoryBuffer& operator=(const MemoryBuffer&) = delete;

  // Room for `capacity` bytes in all; a page takes memory once it is written.
  // The bytes move to larger room a slice at a time, the old pages given back
  // behind the copy, so they are never held twice. Throws std::bad_alloc.
  void reserve(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  // Where the next bytes go, capacity() - size() of them; grow() takes them in.
  char* end() { return base_ + size_; }
  void grow(std::size_t count) { size_ += count; }
  std::size_t size() const { return size_; }
  std::string_view bytes() const { return std::string_view(base_, size_); }

  // Gives back the whole pages before `upTo`, a point in bytes(), counting
  // their lines first: the position of a later byte can still be told.
  void release(const char* upTo);
  // The first byte still held, and its position.
  std::size_t heldFrom() const { return released_; }
  TextPosition positionOfHeld() const { return positionOfHeld_; }

 private:
  char* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t released_ = 0;
  TextPosition positionOfHeld_;
};

}  // namespace plist
