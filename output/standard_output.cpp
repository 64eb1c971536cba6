/*
 * Passes filled blocks to stdio's stdout, keeps the first write error and sends messages to
 * standard error.
 */
#include "output/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/program_start.h"

void StandardOutput::take(std::string_view bytes) {
  if (failed()) return;
  // Cleared so that a value left by an earlier call can't pass for this write's error.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) error_ = plist::failedWriteError();
}

void StandardOutput::note(std::string_view message) {
  // drain() empties the block into stdio and fflush() empties stdio's buffer; the message keeps
  // its place only after both.
  drain();
  if (!failed()) {
    errno = 0;
    if (std::fflush(stdout) != 0) error_ = plist::failedWriteError();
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
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) error_ = plist::failedWriteError();
  }
  if (!failed()) return true;
  std::fprintf(stderr, "trelmix: standard output: %s\n", std::strerror(error_));
  return false;
}
