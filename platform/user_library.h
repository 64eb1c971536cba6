// Where the player keeps its library file for the user who runs the program.
#pragma once

#include <string>
#include <variant>

namespace plist {

// The user's library file in their own folder, or why that folder is not
// known: no path is guessed.
struct NoUserFolder {
  std::string why;
};
std::variant<std::string, NoUserFolder> userLibraryFile();

}  // namespace plist
