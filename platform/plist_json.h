// A property-list value as one line of compact JSON, for comparing this reader
// with others: texts as strings, reals {"real":"%.17g"}, dates {"date":null},
// data {"data":"<base64>"}.
#pragma once

#include <string>

#include "platform/plist_value.h"

namespace plist {

std::string toJson(Value value);

}  // namespace plist
