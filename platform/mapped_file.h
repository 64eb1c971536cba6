// A regular file mapped for reading, and a guard that keeps a file shrinking
// under the mapping from ending the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plist {

class MappedFile {
 public:
  // Maps the bytes of `fd` from `offset` to `end`; valid() tells whether it
  // could.
  MappedFile(int fd, std::size_t offset, std::size_t end);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool valid() const { return base_ != nullptr; }
  std::string_view bytes() const { return std::string_view(base_ + skipped_, size_ - skipped_); }
  // Lets the pages before `upTo` go: the reader copies what it keeps, so the
  // file's bytes need not all be resident at once. A point before the last
  // one begins another walk over the bytes.
  void release(const char* upTo);
  // Lets the whole pages of [from, upTo) go, as release() does, from any
  // thread: a reader of one part of the file is done with them.
  void releaseRange(const char* from, const char* upTo) const;

 private:
  // The mapping starts at the page that holds the offset; `skipped_` bytes
  // of it come before.
  char* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t skipped_ = 0;
  char* releasedTo_ = nullptr;
};

// While it lives, a read of a page of `file` that the file no longer has,
// which the system answers with SIGBUS (on Windows an in-page error, or an
// access violation inside the view), finds a blank page there instead and
// is counted: the reader then sees zeros, and the caller learns of it from
// faulted(). Faults elsewhere are handled as they were before. One guard at a
// time per thread; the guards of several threads may live at once.
class FaultGuard {
 public:
  explicit FaultGuard(const MappedFile& file);
  ~FaultGuard();
  FaultGuard(const FaultGuard&) = delete;
  FaultGuard& operator=(const FaultGuard&) = delete;

  bool faulted() const;

 private:
#if defined(_WIN32)
  void* handler_ = nullptr;  // null where none could be added
#endif
};

// What a thread that reads for a guarded one needs to be guarded too.
struct GuardedRange {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
};
// The range the calling thread's guard covers; empty without a guard.
GuardedRange guardedRange();

// While it lives, the calling thread, reading for a thread whose guard
// covers `range` and outlives it, finds blank pages where that guard would,
// and counts them in faults().
class SharedGuard {
 public:
  explicit SharedGuard(GuardedRange range);
  ~SharedGuard();
  SharedGuard(const SharedGuard&) = delete;
  SharedGuard& operator=(const SharedGuard&) = delete;

  unsigned faults() const;
};

// Adds faults that threads reading for the calling one met to its guard's.
void countFaults(unsigned faults);

}  // namespace plist
