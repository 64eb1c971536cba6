// A hash whose values a file cannot steer: keyed afresh on every run from the
// system's random source, so an input cannot be made of keys that share a
// slot. Nothing that is written may depend on its values.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace plist {

// The 128-bit key, drawn once per process.
struct HashKey {
  std::uint64_t k0;
  std::uint64_t k1;
};
const HashKey& runKey();

// A fresh key from the system's random source (fillRandomly); where it does
// not answer, from the clock, the process ID and where the system placed the
// stack and the program.
HashKey drawKey();

namespace detail {

inline std::uint64_t rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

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
inline std::uint64_t littleEndianWord(const unsigned char* p, std::size_t n) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (n != 0) std::memcpy(&word, p, n);  // an empty key may have no address
  } else {
    for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{p[i]} << (8 * i);
  }
  return word;
}

}  // namespace detail

// SipHash-1-3 of `bytes` under `key`; inline, so that a hash of a few bytes
// of known length (a track ID) is a handful of rounds with no call.
inline std::uint64_t sipHash13(const HashKey& key, std::string_view bytes) {
  detail::SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull, key.k0 ^ 0x6c7967656e657261ull,
                     key.k1 ^ 0x7465646279746573ull};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) s.absorb(detail::littleEndianWord(p + i, 8));
  s.absorb(detail::littleEndianWord(p + i, n - i) | (std::uint64_t{n & 0xFF} << 56));
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

inline std::uint64_t seededHash(std::string_view bytes) { return sipHash13(runKey(), bytes); }

// The hash of the containers of texts a file chooses, which it cannot make
// share a slot.
struct SeededTextHash {
  std::size_t operator()(std::string_view text) const { return static_cast<std::size_t>(seededHash(text)); }
};

}  // namespace plist
