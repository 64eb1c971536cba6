#include <cstdlib>

#include "platform/user_library.h"
#include "platform/wide_text.h"

namespace plist {

// %USERPROFILE%, as the player for Windows keeps its library there.
std::variant<std::string, NoUserFolder> userLibraryFile() {
  const wchar_t* profile = ::_wgetenv(L"USERPROFILE");
  if (profile == nullptr || *profile == L'\0')
    return NoUserFolder{std::string("USERPROFILE is ") + (profile == nullptr ? "unset" : "empty")};
  std::string path = utf8Text(profile);
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path + "\\Music\\iTunes\\iTunes Music Library.xml";
}

}  // namespace plist
