#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace plist {

std::size_t pageSize() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

char* mapPages(std::size_t bytes, PageUse use) {
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
  if (use == PageUse::FilledSoon) flags |= MAP_POPULATE;
#endif
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  // A huge page is cleared whole at its first touch: worth it only for
  // room that fills.
  if (use == PageUse::Large) ::madvise(mapped, bytes, MADV_HUGEPAGE);
#endif
  return static_cast<char*>(mapped);
}

void unmapPages(char* at, std::size_t bytes) { ::munmap(at, bytes); }

void clearPages(char* at, std::size_t bytes) { ::madvise(at, bytes, MADV_DONTNEED); }

void discardPages(char* at, std::size_t bytes) { ::madvise(at, bytes, MADV_DONTNEED); }

}  // namespace plist
