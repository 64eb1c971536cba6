#include "platform/seeded_hash.h"

#include <time.h>
#include <unistd.h>

#include "platform/random_bytes.h"

namespace plist {

HashKey drawKey() {
  HashKey key{};
  if (fillRandomly(&key, sizeof key)) return key;
  // Without the random source the run still works; only an input written for
  // this one run could crowd a slot.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  int onStack = 0;
  key.k0 = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
           reinterpret_cast<std::uintptr_t>(&onStack);
  key.k1 = (static_cast<std::uint64_t>(::getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&drawKey) ^
           static_cast<std::uint64_t>(::clock());
  key.k0 = sipHash13(key, "k0");
  key.k1 = sipHash13(key, "k1");
  return key;
}

const HashKey& runKey() {
  static const HashKey key = drawKey();
  return key;
}

}  // namespace plist
