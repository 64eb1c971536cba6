// Text written on one line: a line break inside a name or a value would end
// the line a reader splits on.
#pragma once

#include <cstddef>
#include <string_view>

#include "plist/plist_json.h"

// The length of the line break `text` begins with, 0 for none: besides CR and
// LF, players' parsers end a line at U+0085, U+2028 and U+2029.
std::size_t lineBreakAt(std::string_view text);

// Writes `text` with each line break as a space.
void writeOnOneLine(plist::TextSink& out, std::string_view text);
