#include <io.h>
#include <windows.h>

#include <cstdint>

#include "platform/guarded_view.h"
#include "platform/mapped_file.h"

namespace plist {

using detail::guardedBegin;
using detail::guardedEnd;
using detail::guardedFaults;

namespace {

// A view starts at a multiple of the allocation granularity, 64 KiB.
std::size_t viewGranularity() {
  static const std::size_t granularity = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return static_cast<std::size_t>(info.dwAllocationGranularity);
  }();
  return granularity;
}

SRWLOCK blanking = SRWLOCK_INIT;

// Puts zeroed pages where the view that holds `address` stood, the whole view
// at once: a part of a view cannot be replaced. Whether the address can be
// read now.
bool blankView(std::uintptr_t address) {
  ::AcquireSRWLockExclusive(&blanking);
  MEMORY_BASIC_INFORMATION region;
  bool readable = false;
  if (::VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region) != 0) {
    if (region.Type == MEM_PRIVATE && region.State == MEM_COMMIT) {
      readable = true;  // another thread's fault blanked it
    } else if (region.Type == MEM_MAPPED) {
      char* base = static_cast<char*>(region.AllocationBase);
      std::size_t size = 0;
      MEMORY_BASIC_INFORMATION part;
      while (::VirtualQuery(base + size, &part, sizeof part) != 0 && part.AllocationBase == base)
        size += part.RegionSize;
      readable = ::UnmapViewOfFile(base) && ::VirtualAlloc(base, size, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY) == base;
    }
  }
  ::ReleaseSRWLockExclusive(&blanking);
  return readable;
}

LONG CALLBACK onFault(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode != EXCEPTION_IN_PAGE_ERROR && record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
    return EXCEPTION_CONTINUE_SEARCH;
  if (record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  const std::uintptr_t address = record.ExceptionInformation[1];
  if (address < guardedBegin || address >= guardedEnd || !blankView(address)) return EXCEPTION_CONTINUE_SEARCH;
  guardedFaults = guardedFaults + 1;
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

MappedFile::MappedFile(int fd, std::size_t offset, std::size_t end) {
  auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (file == INVALID_HANDLE_VALUE) return;
  HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return;
  const std::size_t start = offset & ~(viewGranularity() - 1);
  const std::size_t size = end - start;
  void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(std::uint64_t{start} >> 32),
                               static_cast<DWORD>(start), size);
  ::CloseHandle(mapping);  // the view holds it
  if (view == nullptr) return;
  base_ = static_cast<char*>(view);
  size_ = size;
  skipped_ = offset - start;
  releasedTo_ = base_;
}

MappedFile::~MappedFile() {
  // A view blanked by a fault is memory of the process's own by now.
  if (base_ != nullptr && !::UnmapViewOfFile(base_)) ::VirtualFree(base_, 0, MEM_RELEASE);
}

namespace detail {

// Pages of a view that are not locked leave the working set when unlocked:
// the view's counterpart of MADV_DONTNEED. Wine keeps them there; it gives a
// view's pages back for MEM_RESET instead, by MADV_DONTNEED, which Windows
// documents for memory of the paging file alone.
void dropViewPages(char* at, std::size_t bytes) {
  static const bool underWine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (underWine) {
    ::VirtualAlloc(at, bytes, MEM_RESET, PAGE_READONLY);
  } else {
    ::VirtualUnlock(at, bytes);
  }
}

}  // namespace detail

FaultGuard::FaultGuard(const MappedFile& file) {
  const std::string_view bytes = file.bytes();
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  detail::guardRange(begin, begin + bytes.size());
  handler_ = ::AddVectoredExceptionHandler(1, onFault);
}

FaultGuard::~FaultGuard() {
  if (handler_ != nullptr) ::RemoveVectoredExceptionHandler(handler_);
  detail::unguardRange();
}

}  // namespace plist
