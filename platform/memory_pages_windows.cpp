#include <windows.h>

#include "platform/memory_pages.h"

namespace plist {

std::size_t pageSize() {
  static const std::size_t size = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwPageSize);
  }();
  return size;
}

// Reserved and committed at once: a committed page takes memory only once
// it is written, as an anonymous mapping's does, and the room grows by
// mapping more.
char* mapPages(std::size_t bytes, PageUse) {
  return static_cast<char*>(::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void unmapPages(char* at, std::size_t) { ::VirtualFree(at, 0, MEM_RELEASE); }

// Decommitted pages are gone; committed again they are fresh zeros, as
// MADV_DONTNEED leaves them.
void clearPages(char* at, std::size_t bytes) {
  if (bytes == 0) return;
  ::VirtualFree(at, bytes, MEM_DECOMMIT);
  ::VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE);
}

void discardPages(char* at, std::size_t bytes) {
  if (bytes != 0) ::VirtualAlloc(at, bytes, MEM_RESET, PAGE_READWRITE);
}

}  // namespace plist
