// The system's random source.
#pragma once

#include <cstddef>

namespace plist {

// Fills `size` bytes at `out` from the system's random source; false where
// it does not answer.
bool fillRandomly(void* out, std::size_t size);

}  // namespace plist
