// A regular file mapped for reading, and a guard that keeps a file shrinking
// under the mapping from ending the program.
#pragma once

#include <signal.h>

#include <cstddef>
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

 private:
  // The mapping starts at the page that holds the offset; `skipped_` bytes
  // of it come before.
  char* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t skipped_ = 0;
  char* releasedTo_ = nullptr;
};

// While it lives, a read of a page of `file` that the file no longer has,
// which the system answers with SIGBUS, finds a blank page there instead and
// is counted: the reader then sees zeros, and the caller learns of it from
// faulted(). Faults elsewhere are handled as they were before. One guard at a
// time per thread.
class FaultGuard {
 public:
  explicit FaultGuard(const MappedFile& file);
  ~FaultGuard();
  FaultGuard(const FaultGuard&) = delete;
  FaultGuard& operator=(const FaultGuard&) = delete;

  bool faulted() const;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

}  // namespace plist
