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

std::uint64_t rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = rotate(v1, 13) ^ v0;
    v0 = rotate(v0, 32);
    v2 += v3;
    v3 = rotate(v3, 16) ^ v2;
    v0 += v3;
    v3 = rotate(v3, 21) ^ v0;
    v2 += v1;
    v1 = rotate(v1, 17) ^ v2;
    v2 = rotate(v2, 32);
  }
  void absorb(std::uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }
};

// The `n` bytes at `p`, at most 8, as a little-endian word.
std::uint64_t littleEndianWord(const unsigned char* p, std::size_t n) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (n != 0) std::memcpy(&word, p, n);  // an empty key may have no address
  } else {
    for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{p[i]} << (8 * i);
  }
  return word;
}

bool fill(void* out, std::size_t size) {
  if (::getentropy(out, size) == 0) return true;
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == size;
}

}  // namespace

std::uint64_t sipHash13(const HashKey& key, std::string_view bytes) {
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull, key.k0 ^ 0x6c7967656e657261ull,
             key.k1 ^ 0x7465646279746573ull};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) s.absorb(littleEndianWord(p + i, 8));
  s.absorb(littleEndianWord(p + i, n - i) | (std::uint64_t{n & 0xFF} << 56));
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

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
  key.k0 = sipHash13(key, "k0");
  key.k1 = sipHash13(key, "k1");
  return key;
}

const HashKey& runKey() {
  static const HashKey key = drawKey();
  return key;
}

}  // namespace plist
