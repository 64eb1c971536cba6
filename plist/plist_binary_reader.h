// The binary format of a property list ("bplist00").
#pragma once

#include <string_view>

#include "plist/read_outcome.h"

namespace plist {

// True when the bytes claim to be a binary property list of any version.
bool looksBinary(std::string_view bytes);

// Reads a binary property list into the same document the XML format of its
// content gives; a UID becomes the dictionary {"CF$UID": integer}. The error
// offset is a byte offset into `bytes`.
ParseOutcome readBinary(std::string_view bytes);

}  // namespace plist
