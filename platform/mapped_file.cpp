#include "platform/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "platform/guarded_view.h"
#include "platform/memory_pages.h"

namespace plist {

using detail::guardedBegin;
using detail::guardedEnd;
using detail::guardedFaults;

namespace {

// SIGBUS from a read of a mapping is delivered to the thread that read, and
// each thread's guard has its range of its own: one handler serves the
// guards of all threads. The first guard installs it, the last puts back the
// handling from before, so that guards may end in any order.
std::mutex installing;
unsigned guards = 0;  // under `installing`
bool handlerInstalled = false;
struct sigaction handlingBefore {};  // written with no handler of ours installed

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
  // mmap() takes only offsets that are multiples of a page: with 4096-byte pages, offset 5000 maps
  // from 4096 and skips 904.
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

namespace detail {

void dropViewPages(char* at, std::size_t bytes) { ::madvise(at, bytes, MADV_DONTNEED); }

}  // namespace detail

FaultGuard::FaultGuard(const MappedFile& file) {
  const std::string_view bytes = file.bytes();
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  detail::guardRange(begin, begin + bytes.size());
  const std::lock_guard lock(installing);
  if (guards++ != 0) return;
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  handlerInstalled = ::sigaction(SIGBUS, &action, &handlingBefore) == 0;
}

FaultGuard::~FaultGuard() {
  {
    const std::lock_guard lock(installing);
    if (--guards == 0 && handlerInstalled) {
      ::sigaction(SIGBUS, &handlingBefore, nullptr);
      handlerInstalled = false;
    }
  }
  detail::unguardRange();
}

}  // namespace plist
