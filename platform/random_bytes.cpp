/*
 * Fills the buffer with one getentropy call; where that fails, as for more than 256 bytes, reads
 * /dev/urandom from the buffer's start.
 */
#include "platform/random_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#if defined(__APPLE__)
#include <sys/random.h>
#endif

namespace plist {

// getentropy, else /dev/urandom.
bool fillRandomly(void* out, std::size_t size) {
  if (::getentropy(out, size) == 0) return true;
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    // End of file or an error leaves got short, hence false.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == size;
}

}  // namespace plist
