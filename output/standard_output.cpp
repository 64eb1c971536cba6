/*
 * Passes bytes to stdout and messages to stderr. The first failure of stdout is kept in error_;
 * later bytes are dropped, and finish() reports the failure at the end and gives false.
 */
#include "output/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A failed stdio call that left errno unset still failed.
int lastError() { return errno != 0 ? errno : EIO; }

}  // namespace

void StandardOutput::take(std::string_view bytes) {
  if (failed()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) error_ = lastError();
}

void StandardOutput::note(std::string_view message) {
  // What was written so far goes out first, so that the message follows it where both streams
  // share a terminal.
  drain();
  if (!failed()) {
    errno = 0;
    if (std::fflush(stdout) != 0) error_ = lastError();
  }
  std::fprintf(stderr, "trelmix: %.*s\n", static_cast<int>(message.size()), message.data());
}

void StandardOutput::warn(std::string_view message) {
  std::fprintf(stderr, "trelmix: %.*s\n", static_cast<int>(message.size()), message.data());
}

bool StandardOutput::finish() {
  drain();
  if (!failed()) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) error_ = lastError();
  }
  if (!failed()) return true;
  std::fprintf(stderr, "trelmix: standard output: %s\n", std::strerror(error_));
  return false;
}
