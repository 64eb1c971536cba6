// A hash whose values a file cannot steer: keyed afresh on every run from the
// system's random source, so an input cannot be made of keys that share a
// slot. Nothing that is written may depend on its values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plist {

// The 128-bit key, drawn once per process.
struct HashKey {
  std::uint64_t k0;
  std::uint64_t k1;
};
const HashKey& runKey();

// A fresh key from the system's random source (getentropy, else
// /dev/urandom); where neither answers, from the clock, the process ID and
// where the system placed the stack and the program.
HashKey drawKey();

// SipHash-1-3 of `bytes` under `key`.
std::uint64_t sipHash13(const HashKey& key, std::string_view bytes);

inline std::uint64_t seededHash(std::string_view bytes) { return sipHash13(runKey(), bytes); }

}  // namespace plist
