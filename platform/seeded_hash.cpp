/*
 * Supplies the key that the header's sipHash13() hashes under. runKey() calls drawKey() once and
 * keeps the result, while drawKey() itself makes a new key on each call, from fill() or, when that
 * fails, from the clock and process state.
 */
#include "platform/seeded_hash.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__APPLE__)
#include <sys/random.h>
#endif

namespace plist {

namespace {

bool fill(void* out, std::size_t size) {
  if (::getentropy(out, size) == 0) return true;
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t got = 0;
  while (got < size) {
    // A read may return fewer bytes than asked for, or be interrupted by a signal, so reading goes
    // on until the key is full.
    ssize_t n = ::read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == size;
}

}  // namespace

HashKey drawKey() {
  HashKey key{};
  if (fill(&key, sizeof key)) return key;
  // Without the random source the run still works; only an input written for
  // this one run could crowd a slot.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  int onStack = 0;
  key.k0 = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
           reinterpret_cast<std::uintptr_t>(&onStack);
  key.k1 = (static_cast<std::uint64_t>(::getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&drawKey) ^
           static_cast<std::uint64_t>(::clock());
  // Hashing spreads the few varying bits over both words; k1 is hashed under the new k0.
  key.k0 = sipHash13(key, "k0");
  key.k1 = sipHash13(key, "k1");
  return key;
}

const HashKey& runKey() {
  static const HashKey key = drawKey();
  return key;
}

}  // namespace plist
