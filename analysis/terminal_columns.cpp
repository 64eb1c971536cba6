#include "analysis/terminal_columns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <utf8proc.h>

namespace {

// Whether every byte of `text` is printable ASCII, 8 bytes at a time: a
// byte below 0x20 borrows, one from 0x7f up carries or has its top bit, and
// what a borrow or carry spills into the next bytes is only ever a "no".
bool isPrintableAscii(std::string_view text) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020, kOnes = 0x0101010101010101, kTops = 0x8080808080808080;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (((word - kSpaces) | (word + kOnes) | word) & kTops) return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                     [](char c) { return c >= ' ' && c < 0x7f; });
}

}  // namespace

std::size_t terminalColumns(std::string_view text) {
  // Printable ASCII is a column a character, and most cells are.
  if (isPrintableAscii(text)) return text.size();
  std::size_t columns = 0;
  auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t codepoint = 0;
    utf8proc_ssize_t length = utf8proc_iterate(bytes, left, &codepoint);
    if (length <= 0) {
      ++columns;
      length = 1;
    } else {
      columns += static_cast<std::size_t>(std::max(0, utf8proc_charwidth(codepoint)));
    }
    bytes += length;
    left -= length;
  }
  return columns;
}
