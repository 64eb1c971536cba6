// UTF-8, the program's text, to and from UTF-16, Windows' own; for the
// Windows forms of the platform's functions.
#pragma once

#include <string>
#include <string_view>

namespace plist {

// A byte that is not UTF-8 becomes U+FFFD.
std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);

}  // namespace plist
