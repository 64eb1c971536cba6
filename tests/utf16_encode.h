// Valid UTF-8 as UTF-16, to make UTF-16 documents from UTF-8 ones.
#pragma once

#include <cstdint>
#include <string>

// The UTF-16 bytes of `utf8`, without a byte order mark.
inline std::string toUtf16(const std::string& utf8, bool bigEndian) {
  std::string out;
  auto put = [&](std::uint32_t unit) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + extra;
    if (cp >= 0x10000) {
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

inline std::string withBom(const std::string& utf16, bool bigEndian) {
  return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + utf16;
}
