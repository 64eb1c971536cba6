/*
 * Lets go of pages of a mapped file that have been read, and keeps for each thread the address
 * range being guarded and a count of faults. A thread can take its range from guardedRange, hand
 * it to a SharedGuard on another thread, and add the faults seen there to its own count with
 * countFaults.
 */
#include "platform/guarded_view.h"

#include "platform/mapped_file.h"
#include "platform/memory_pages.h"

namespace plist {

namespace detail {

thread_local std::uintptr_t guardedBegin = 0;
thread_local std::uintptr_t guardedEnd = 0;
thread_local volatile std::sig_atomic_t guardedFaults = 0;

void guardRange(std::uintptr_t begin, std::uintptr_t end) {
  guardedBegin = begin;
  guardedEnd = end;
  guardedFaults = 0;
}

void unguardRange() { guardedBegin = guardedEnd = 0; }

}  // namespace detail

using detail::guardedBegin;
using detail::guardedEnd;
using detail::guardedFaults;

void MappedFile::release(const char* upTo) {
  // A point before the pages let go already starts a new walk from the start.
  if (upTo < releasedTo_) releasedTo_ = base_;
  // Rounded down, so the page holding upTo stays: with 4096-byte pages, address 10000 gives 8192.
  auto end = reinterpret_cast<std::uintptr_t>(upTo) & ~(pageSize() - 1);
  auto start = reinterpret_cast<std::uintptr_t>(releasedTo_);
  if (end <= start) return;
  detail::dropViewPages(releasedTo_, end - start);
  releasedTo_ = reinterpret_cast<char*>(end);
}

void MappedFile::releaseRange(const char* from, const char* upTo) const {
  // Only pages wholly inside the range go: with 4096-byte pages, 5000 to 20000 drops 8192 to
  // 16384.
  auto start = (reinterpret_cast<std::uintptr_t>(from) + pageSize() - 1) & ~(pageSize() - 1);
  auto end = reinterpret_cast<std::uintptr_t>(upTo) & ~(pageSize() - 1);
  if (end > start) detail::dropViewPages(reinterpret_cast<char*>(start), end - start);
}

bool FaultGuard::faulted() const { return guardedFaults != 0; }

GuardedRange guardedRange() { return GuardedRange{guardedBegin, guardedEnd}; }

SharedGuard::SharedGuard(GuardedRange range) { detail::guardRange(range.begin, range.end); }

SharedGuard::~SharedGuard() { detail::unguardRange(); }

unsigned SharedGuard::faults() const { return static_cast<unsigned>(guardedFaults); }

void countFaults(unsigned faults) { guardedFaults = guardedFaults + static_cast<std::sig_atomic_t>(faults); }

}  // namespace plist
