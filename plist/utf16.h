// Conversions to UTF-8: of code points, of UTF-16 documents and of the strings
// of binary property lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/memory_buffer.h"

namespace plist {

// Writes `codePoint` (at most U+10FFFF) as UTF-8 at `out`, which has room for
// 4 bytes, and returns the end of what it wrote.
char* putUtf8(char* out, std::uint32_t codePoint);

// Converts `count` UTF-16 code units at `units` (big or little endian) and
// returns the end of what it wrote to `out`, which has room for 3 bytes per
// unit. A surrogate pair becomes one character; a lone surrogate becomes
// U+FFFD. U+0000 is converted like any other character.
char* utf16ToUtf8(const unsigned char* units, std::size_t count, bool bigEndian, char* out);

// The same for a whole UTF-16 document, written to `text`, which must be
// empty; an odd last byte becomes U+FFFD. `consumed`, when set, is told now
// and then how far the bytes have been read.
void utf16ToUtf8(std::string_view bytes, bool bigEndian, MemoryBuffer& text,
                 const std::function<void(const char* upTo)>& consumed = nullptr);

}  // namespace plist
