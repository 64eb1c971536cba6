#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/reading_threads.h"

namespace plist {

namespace {

// The cores of every group, or those of the process's affinity where it was
// bound to fewer, as sched_getaffinity tells on Linux.
unsigned usableCores() {
  auto cores = static_cast<unsigned>(::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    cores = std::min(cores, static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process))));
  }
  return std::max(cores, 1u);
}

}  // namespace

unsigned readingThreads() { return std::min(usableCores(), kMaxReadingThreads); }

}  // namespace plist
