#include "platform/program_start.h"

#include <cerrno>

namespace plist {

// A failed stdio call that left errno unset still failed.
int failedWriteError() { return errno != 0 ? errno : EIO; }

}  // namespace plist
