/*
 * Runs a program in a forked child whose standard input, output and error are temporary files, or
 * whose output is one that cannot be written, and reports its text and how it ended. The input is
 * written in full before the fork and the captures are read only after waitpid, so parent and
 * child never use a file at the same moment. Failures in the parent throw; a refused user change
 * or execve in the child shows as status 126 or 127.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// A file the child writes to; files rather than pipes, so nothing can stall.
struct CaptureFile {
  int fd;
  CaptureFile() {
    char path[] = "/tmp/trelmix-capture-XXXXXX";
    fd = ::mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(path);
  }
  ~CaptureFile() { ::close(fd); }
  std::string contents() const {
    std::string text;
    char buffer[4096];
    ssize_t n;
    // pread takes its own offset, so the shared position that the child's writes moved does not
    // matter.
    for (off_t at = 0; (n = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, n);
    return text;
  }
};

// The pointers borrow from `words`, which must outlive them; execve finds the end by the null.
std::vector<char*> pointers(const std::vector<std::string>& words) {
  std::vector<char*> result;
  for (const std::string& word : words) result.push_back(const_cast<char*>(word.c_str()));
  result.push_back(nullptr);
  return result;
}

}  // namespace

ProgramRun runProgram(const std::string& path, const ProgramSetup& setup, const std::string& input) {
  CaptureFile in;
  // pwrite leaves the file position at 0, where the child starts reading.
  if (::pwrite(in.fd, input.data(), input.size(), 0) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("cannot write the standard input");
  }
  CaptureFile out;
  CaptureFile err;
  std::vector<char*> argv = pointers(setup.argv);
  std::vector<char*> envp = pointers(setup.environment);

  int outFd = out.fd;
  int pipeFds[2] = {-1, -1};
  if (setup.output == StandardOutput::DevFull) {
    outFd = ::open("/dev/full", O_WRONLY);
    if (outFd < 0) throw std::runtime_error("cannot open /dev/full");
  } else if (setup.output == StandardOutput::ClosedPipe) {
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    ::close(pipeFds[0]);
    outFd = pipeFds[1];
  }

  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Ignoring a signal, unlike handling it, survives execve.
    if (setup.ignoreSigpipe) std::signal(SIGPIPE, SIG_IGN);
    if (setup.output == StandardOutput::Closed) {
      ::close(STDOUT_FILENO);
    } else {
      ::dup2(outFd, STDOUT_FILENO);
    }
    ::dup2(err.fd, STDERR_FILENO);
    ::dup2(in.fd, STDIN_FILENO);
    if (setup.user && ::setuid(*setup.user) != 0) ::_exit(126);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (outFd != out.fd) ::close(outFd);

  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ProgramRun run;
  run.out = out.contents();
  run.err = err.contents();
  if (WIFEXITED(waitStatus)) run.status = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) run.signal = WTERMSIG(waitStatus);
  return run;
}
