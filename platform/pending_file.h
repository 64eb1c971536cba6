// A file written in a folder under no name until it is whole, then given
// its own name at once, so that no reader ever sees a part of it and a run
// that ends before leaves nothing behind. Failures are errno values, 0 for
// none.
#pragma once

#include <string>
#include <string_view>

#include "platform/folder_handle.h"

namespace plist {

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();  // removes the file unless it was given its name
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // A file in `folder`, which must outlive it, made as a file of mode 0666
  // is (the umask applies). Unnamed (O_TMPFILE) where the system allows;
  // else under a short hidden name, which is removed when SIGINT, SIGTERM,
  // SIGHUP, SIGPIPE or SIGXFSZ ends the program first (on POSIX systems;
  // Windows has no unnamed files, and ends a program without its handlers).
  int open(const FolderHandle& folder);
  // The named form alone.
  int openNamed(const FolderHandle& folder);

  int write(std::string_view bytes);
  // Closes the file and gives it `name`, replacing a file of that name.
  // ELOOP where `name` is a symbolic link, which is left as it is; the file
  // is then removed, as after any other failure.
  int giveName(std::string_view name);

 private:
  void discard();

  const FolderHandle* folder_ = nullptr;
  int fd_ = -1;
#ifdef _WIN32
  std::string temporary_;  // its path, while it has one
#else
  bool unnamed_ = false;
  int slot_ = -1;  // of the name to remove on a signal, while there is one
#endif
};

}  // namespace plist
