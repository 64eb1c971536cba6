#include "platform/user_library.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace plist {

// $HOME, or the user's entry in the password database when HOME is unset or
// empty.
std::variant<std::string, NoUserFolder> userLibraryFile() {
  const char* home = std::getenv("HOME");
  const bool unset = home == nullptr;
  if (home == nullptr || *home == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir == '\0') {
      return NoUserFolder{std::string("HOME is ") + (unset ? "unset" : "empty") +
                          " and the password database has no entry for the user"};
    }
    home = entry->pw_dir;
  }
  std::string path(home);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path + "/Music/iTunes/iTunes Music Library.xml";
}

}  // namespace plist
