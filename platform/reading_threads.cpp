/*
 * Takes the CPUs of the affinity mask on Linux, else those online, and caps their number.
 */
#include "platform/reading_threads.h"

#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>

namespace plist {

namespace {

unsigned usableCores() {
#if defined(__linux__)
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(CPU_COUNT(&cores));
#endif
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  // A failed sysconf gives -1, which would turn into a huge unsigned.
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace

unsigned readingThreads() { return std::min(usableCores(), kMaxReadingThreads); }

}  // namespace plist
