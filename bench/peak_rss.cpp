// peak_rss COMMAND [ARG...]: runs the command and, once it has ended, prints
// its peak resident memory in bytes as the last line of standard error. Exits
// with the command's status, or 125 when it ended by a signal.
//
// A small C++ parent because a child starts out counting the resident pages of
// the process it was forked from, which an interpreter's would swamp.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: peak_rss COMMAND [ARG...]\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "peak_rss: fork: %s\n", std::strerror(errno));
    return 126;
  }
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "peak_rss: %s: %s\n", argv[1], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "peak_rss: wait4: %s\n", std::strerror(errno));
      return 126;
    }
  }
#ifdef __APPLE__
  const long long bytes = usage.ru_maxrss;  // bytes on macOS
#else
  const long long bytes = static_cast<long long>(usage.ru_maxrss) * 1024;  // kilobytes elsewhere
#endif
  std::fprintf(stderr, "%lld\n", bytes);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
