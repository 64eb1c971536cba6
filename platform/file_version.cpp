#include "platform/open_file.h"

namespace plist {

// A rewrite in place within one tick of the file system's clock goes unseen.
// Linking and unlinking change the change time too, as a player that renames
// a new file over the old one does: the old file is still whole, so when the
// count of links moved the change time is not held against it.
bool sameVersion(const FileStatus& a, const FileStatus& b) {
  return a.size == b.size && a.modified == b.modified && (a.links != b.links || a.changed == b.changed);
}

}  // namespace plist
