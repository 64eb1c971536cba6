#include "library/library_source.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* kLibraryFileInHome = "/Music/iTunes/iTunes Music Library.xml";

// $HOME, or the user's entry in the password database when HOME is unset or
// empty; without a trailing separator.
std::optional<std::string> homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || *entry->pw_dir == '\0') return std::nullopt;
    home = entry->pw_dir;
  }
  std::string path(home);
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

LibrarySource LibrarySource::of(const std::optional<std::string>& library) {
  if (library && *library == "-") return {From::StandardInput, "standard input", {}};
  if (library) return file(*library);
  std::optional<std::string> home = homeDirectory();
  if (!home) {
    const char* state = std::getenv("HOME") == nullptr ? "unset" : "empty";
    return {From::NoHomeDirectory, "home directory",
            std::string("HOME is ") + state + " and the password database has no entry for the user"};
  }
  return {From::UserFile, *home + kLibraryFileInHome, {}};
}
