#include <windows.h>
// after windows.h, which it needs
#include <bcrypt.h>

#include "platform/random_bytes.h"

namespace plist {

bool fillRandomly(void* out, std::size_t size) {
  return BCRYPT_SUCCESS(
      ::BCryptGenRandom(nullptr, static_cast<PUCHAR>(out), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace plist
