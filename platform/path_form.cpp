/*
 * Tells device names by cutting at the first dot, dropping trailing spaces and comparing by
 * length: "nul .txt" becomes "nul" and matches.
 */
#include "platform/path_form.h"

namespace plist {

bool isDeviceName(std::string_view name) {
  name = name.substr(0, name.find('.'));
  while (name.ends_with(' ')) name.remove_suffix(1);
  auto startsAs = [&](std::string_view device) {
    if (name.size() < device.size()) return false;
    for (std::size_t i = 0; i < device.size(); ++i) {
      if ((name[i] & ~0x20) != device[i]) return false;  // ASCII letters in upper case
    }
    return true;
  };
  if (name.size() == 3) return startsAs("CON") || startsAs("PRN") || startsAs("AUX") || startsAs("NUL");
  // The digit is compared apart, since clearing 0x20 would change it.
  return name.size() == 4 && (startsAs("COM") || startsAs("LPT")) && name[3] >= '0' && name[3] <= '9';
}

}  // namespace plist
