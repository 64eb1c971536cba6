#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace plist {

namespace {

std::uintptr_t pageSize() {
  static const auto size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// What the handler needs, set by the guard. SIGBUS from a read of a mapping is
// delivered to the thread that read, so each thread has its own.
thread_local std::uintptr_t guardedBegin = 0;
thread_local std::uintptr_t guardedEnd = 0;
thread_local volatile sig_atomic_t guardedFaults = 0;
struct sigaction handlingBefore {};

void onBusError(int, siginfo_t* info, void*) {
  auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (address >= guardedBegin && address < guardedEnd) {
    std::uintptr_t page = address & ~(pageSize() - 1);
    void* blank =
        ::mmap(reinterpret_cast<void*>(page), pageSize(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (blank != MAP_FAILED) {
      guardedFaults = guardedFaults + 1;
      return;
    }
  }
  // Not a page of the guarded file: the read faults again, handled as before.
  ::sigaction(SIGBUS, &handlingBefore, nullptr);
}

}  // namespace

MappedFile::MappedFile(int fd, std::size_t offset, std::size_t end) {
  const std::size_t start = offset & ~static_cast<std::size_t>(pageSize() - 1);
  const std::size_t size = end - start;
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
  if (mapped == MAP_FAILED) return;
  base_ = static_cast<char*>(mapped);
  size_ = size;
  skipped_ = offset - start;
  releasedTo_ = base_;
  ::madvise(mapped, size, MADV_SEQUENTIAL);
}

MappedFile::~MappedFile() {
  if (base_ != nullptr) ::munmap(base_, size_);
}

void MappedFile::release(const char* upTo) {
  // A point before the pages let go already starts a new walk from the start.
  if (upTo < releasedTo_) releasedTo_ = base_;
  auto end = reinterpret_cast<std::uintptr_t>(upTo) & ~(pageSize() - 1);
  auto start = reinterpret_cast<std::uintptr_t>(releasedTo_);
  if (end <= start) return;
  ::madvise(releasedTo_, end - start, MADV_DONTNEED);
  releasedTo_ = reinterpret_cast<char*>(end);
}

void MappedFile::releaseRange(const char* from, const char* upTo) const {
  auto start = (reinterpret_cast<std::uintptr_t>(from) + pageSize() - 1) & ~(pageSize() - 1);
  auto end = reinterpret_cast<std::uintptr_t>(upTo) & ~(pageSize() - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

FaultGuard::FaultGuard(const MappedFile& file) {
  std::string_view bytes = file.bytes();
  guardedBegin = reinterpret_cast<std::uintptr_t>(bytes.data());
  guardedEnd = guardedBegin + bytes.size();
  guardedFaults = 0;
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  installed_ = ::sigaction(SIGBUS, &action, &previous_) == 0;
  if (installed_) handlingBefore = previous_;
}

FaultGuard::~FaultGuard() {
  if (installed_) ::sigaction(SIGBUS, &previous_, nullptr);
  guardedBegin = guardedEnd = 0;
}

bool FaultGuard::faulted() const { return guardedFaults != 0; }

GuardedRange guardedRange() { return GuardedRange{guardedBegin, guardedEnd}; }

SharedGuard::SharedGuard(GuardedRange range) {
  guardedBegin = range.begin;
  guardedEnd = range.end;
  guardedFaults = 0;
}

SharedGuard::~SharedGuard() { guardedBegin = guardedEnd = 0; }

unsigned SharedGuard::faults() const { return static_cast<unsigned>(guardedFaults); }

void countFaults(unsigned faults) { guardedFaults = guardedFaults + static_cast<sig_atomic_t>(faults); }

}  // namespace plist
