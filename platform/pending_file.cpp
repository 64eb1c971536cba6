#include "platform/pending_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_names.h"

namespace plist {

namespace {

// The hidden names in use, each with its folder, for the signal handler to
// remove: fixed storage, and atomics that need no lock.
struct NamedSlot {
  std::atomic<bool> claimed{false};
  std::atomic<int> folder{-1};  // set once the name is written, -1 when none
  char name[32] = {};
};
NamedSlot namedSlots[8];
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void removeNamedFiles(int signal) {
  for (NamedSlot& slot : namedSlots) {
    int folder = slot.folder.load();
    if (folder >= 0) ::unlinkat(folder, slot.name, 0);
  }
  // SA_RESETHAND has put the default back: the signal, blocked in here,
  // ends the program once the handler returns.
  ::raise(signal);
}

// Only where the signal would end the program: one that is ignored or
// handled stays so.
void removeNamedFilesOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
      struct sigaction before {};
      if (::sigaction(signal, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO) != 0 ||
          before.sa_handler != SIG_DFL) {
        continue;
      }
      struct sigaction action {};
      action.sa_handler = removeNamedFiles;
      sigfillset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND | SA_RESTART;
      ::sigaction(signal, &action, nullptr);
    }
  });
}

int claimSlot() {
  for (int i = 0; i < static_cast<int>(std::size(namedSlots)); ++i) {
    if (!namedSlots[i].claimed.exchange(true)) return i;
  }
  return -1;
}

// A fresh short name in the slot, which the handler removes from then on:
// before the file exists, so that no signal falls between the two. The
// process ID keeps it apart from other runs'.
void armNewName(int slot, int folder) {
  static std::atomic<unsigned> count{0};
  NamedSlot& named = namedSlots[slot];
  named.folder.store(-1);
  std::snprintf(named.name, sizeof named.name, ".trelmix-%x-%x", static_cast<unsigned>(::getpid()), count++);
  named.folder.store(folder);
}

void releaseSlot(int slot) {
  namedSlots[slot].folder.store(-1);
  namedSlots[slot].claimed.store(false);
}

// Tries new names while the one tried is taken; `make` gives 0 or an errno.
template <typename Make>
int makeUnderNewName(int slot, int folder, Make make) {
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    armNewName(slot, folder);
    error = make(namedSlots[slot].name);
  }
  return error;
}

#ifdef O_TMPFILE
// An unnamed file gets its name through its link in /proc.
bool unnamedFilesCanBeLinked() {
  static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
  return linkable;
}
#endif

}  // namespace

PendingFile::~PendingFile() { discard(); }

int PendingFile::open(const FolderHandle& folder) {
#ifdef O_TMPFILE
  if (unnamedFilesCanBeLinked()) {
    int fd = ::openat(folder.fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      folder_ = &folder;
      fd_ = fd;
      unnamed_ = true;
      return 0;
    }
    // Not on this file system (EOPNOTSUPP, or EISDIR from a kernel that
    // predates it), or not here at all: the named form then says why.
  }
#endif
  return openNamed(folder);
}

int PendingFile::openNamed(const FolderHandle& folder) {
  slot_ = claimSlot();
  if (slot_ < 0) return EMFILE;
  removeNamedFilesOnSignals();
  folder_ = &folder;
  int error = makeUnderNewName(slot_, folder.fd_, [this](const char* name) {
    fd_ = ::openat(folder_->fd_, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    return fd_ >= 0 ? 0 : errno;
  });
  if (error != 0) {
    releaseSlot(slot_);
    slot_ = -1;
  }
  return error;
}

int PendingFile::write(std::string_view bytes) { return writeAll(fd_, bytes); }

int PendingFile::giveName(std::string_view name) {
  const std::string target(name);
  const int folder = folder_->fd_;
  struct stat status;
  const bool taken = ::fstatat(folder, target.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  int error = taken && S_ISLNK(status.st_mode) ? ELOOP : 0;
  if (error == 0 && unnamed_) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd_);
    // linkat() replaces no file: where one stands, the link is made under a
    // short name and renamed over it.
    error = taken ? EEXIST : 0;
    if (!taken && ::linkat(AT_FDCWD, link, folder, target.c_str(), AT_SYMLINK_FOLLOW) != 0) error = errno;
    if (error == EEXIST) {
      slot_ = claimSlot();
      error = slot_ < 0 ? EMFILE : 0;
      if (error == 0) {
        removeNamedFilesOnSignals();
        error = makeUnderNewName(slot_, folder, [&](const char* temporary) {
          return ::linkat(AT_FDCWD, link, folder, temporary, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        });
        // The name last tried is another's: discard() must not remove it.
        if (error != 0) {
          releaseSlot(slot_);
          slot_ = -1;
        }
      }
      if (error == 0 && ::renameat(folder, namedSlots[slot_].name, folder, target.c_str()) != 0) error = errno;
    }
    if (::close(std::exchange(fd_, -1)) != 0 && error == 0) error = errno;
  } else if (error == 0) {
    if (::close(std::exchange(fd_, -1)) != 0) error = errno;
    if (error == 0 && ::renameat(folder, namedSlots[slot_].name, folder, target.c_str()) != 0) error = errno;
  }
  if (error == 0 && slot_ >= 0) {
    releaseSlot(slot_);
    slot_ = -1;
  }
  discard();
  return error;
}

void PendingFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (slot_ >= 0) {
    ::unlinkat(folder_->fd_, namedSlots[slot_].name, 0);
    releaseSlot(slot_);
    slot_ = -1;
  }
}

}  // namespace plist
