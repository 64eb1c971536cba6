/*
 * Maps the library parameter to standard input, a named file or the user's own file.
 */
#include "library/library_source.h"

#include "platform/user_library.h"

LibrarySource LibrarySource::of(const std::optional<std::string>& library) {
  if (library && *library == "-") return {From::StandardInput, "standard input", {}};
  if (library) return file(*library);
  // Having no home directory still gives a source, which keeps the reason.
  std::variant<std::string, plist::NoUserFolder> file = plist::userLibraryFile();
  if (auto* none = std::get_if<plist::NoUserFolder>(&file))
    return {From::NoHomeDirectory, "home directory", std::move(none->why)};
  return {From::UserFile, std::get<std::string>(std::move(file)), {}};
}
