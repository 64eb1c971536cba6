/*
 * Turns UTF-16 into UTF-8 in two layers over one code point encoder. The inner conversion works on
 * a run of units and pairs surrogates within that run alone. The outer one feeds it a whole
 * document in pieces, so it must never cut between the halves of a pair, and reports progress
 * between pieces.
 */
#include "plist/utf16.h"

#include <cstdint>
#include <cstring>

namespace plist {

char* putUtf8(char* out, std::uint32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

char* utf16ToUtf8(const unsigned char* units, std::size_t count, bool bigEndian, char* out) {
  const int high = bigEndian ? 0 : 1;
  auto unitAt = [&](std::size_t i) -> std::uint32_t {
    return static_cast<std::uint32_t>(units[2 * i + high] << 8 | units[2 * i + (1 - high)]);
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t unit = unitAt(i);
    // A high surrogate with no low one after it falls through to U+FFFD, and the unit after it is
    // then converted on its own.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      std::uint32_t next = unitAt(i + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        out = putUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    out = putUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
  }
  return out;
}

void utf16ToUtf8(std::string_view bytes, bool bigEndian, MemoryBuffer& text,
                 const std::function<void(const char* upTo)>& consumed) {
  constexpr std::size_t kPieceUnits = 1 << 12;
  constexpr std::size_t kReportUnits = std::size_t{4} << 20;
  const auto* units = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t count = bytes.size() / 2;
  // Room for the worst case, 3 bytes a unit: only the pages written take memory.
  text.reserve(3 * count + 3);
  std::size_t reported = 0;
  for (std::size_t i = 0; i < count;) {
    std::size_t n = count - i < kPieceUnits ? count - i : kPieceUnits;
    if (i + n < count) {
      // Keep a high surrogate with the unit after it.
      const unsigned char* last = units + 2 * (i + n - 1);
      unsigned highByte = bigEndian ? last[0] : last[1];
      // More units follow here, so n was 4096 and is still 4095: the loop moves on. In the last
      // piece a final high surrogate has no partner to wait for.
      if (highByte >= 0xD8 && highByte <= 0xDB) --n;
    }
    char* end = utf16ToUtf8(units + 2 * i, n, bigEndian, text.end());
    text.grow(static_cast<std::size_t>(end - text.end()));
    i += n;
    // Reports come at least 8 MiB of input apart, and only for bytes already converted; the
    // stretch after the last report goes unreported.
    if (consumed && i - reported >= kReportUnits) {
      consumed(bytes.data() + 2 * i);
      reported = i;
    }
  }
  if (bytes.size() % 2 != 0) {
    std::memcpy(text.end(), "\xEF\xBF\xBD", 3);
    text.grow(3);
  }
}

}  // namespace plist
