#include "query/folded_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr auto kOptions = static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STABLE);

// The folded forms of U+0080 to U+00FF, as the whole folding gives them;
// none, to be decoded, where it gives none.
struct Latin1Folds {
  std::array<std::array<char, 4>, 128> bytes{};
  std::array<std::uint8_t, 128> sizes{};
};

const Latin1Folds& latin1Folds() {
  static const Latin1Folds folds = [] {
    Latin1Folds made;
    for (unsigned point = 0x80; point <= 0xFF; ++point) {
      const char utf8[] = {static_cast<char>(0xC0 | point >> 6), static_cast<char>(0x80 | (point & 0x3F))};
      utf8proc_uint8_t* folded = nullptr;
      const utf8proc_ssize_t size =
          utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8), sizeof utf8, &folded, kOptions);
      // Each folds to one code point or two, four bytes at most.
      if (size > 0 && static_cast<std::size_t>(size) <= made.bytes[0].size()) {
        std::copy(folded, folded + size, made.bytes[point - 0x80].begin());
        made.sizes[point - 0x80] = static_cast<std::uint8_t>(size);
      }
      std::free(folded);
    }
    return made;
  }();
  return folds;
}

}  // namespace

void TextFolder::append(std::string& out, std::string_view text) {
  if (text.empty()) return;
  // ASCII is in NFC already, and folds to its lower case: most of a
  // library's texts are, and skip the decoding into code points.
  if (isAscii(text)) {
    for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return;
  }
  // So is a text of ASCII and U+0080 to U+00FF alone (the accented letters
  // of most Western names), whose characters combine with none that follows
  // them: each folds on its own, as a table holds it. Any other is decoded.
  if (appendLatin1(out, text)) return;
  appendDecoded(out, text);
}

bool TextFolder::appendLatin1(std::string& out, std::string_view text) {
  const Latin1Folds& folds = latin1Folds();
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : static_cast<char>(byte);
      continue;
    }
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    const std::size_t point = (byte & 1u) << 6 | (next & 0x3Fu);
    if ((byte != 0xC2 && byte != 0xC3) || (next & 0xC0) != 0x80 || folds.sizes[point] == 0) {
      out.resize(start);
      return false;
    }
    out.append(folds.bytes[point].data(), folds.sizes[point]);
    ++i;
  }
  return true;
}

void TextFolder::appendDecoded(std::string& out, std::string_view text) {
  // What utf8proc_map does, into space kept between calls rather than
  // allocated, and decomposed once where that space suffices rather than
  // twice.
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  if (codePoints_.size() < text.size() + 1) codePoints_.resize(text.size() + 1);
  auto* buffer = reinterpret_cast<utf8proc_int32_t*>(codePoints_.data());
  auto capacity = static_cast<utf8proc_ssize_t>(codePoints_.size() - 1);
  utf8proc_ssize_t count = utf8proc_decompose(bytes, size, buffer, capacity, kOptions);
  if (count > capacity) {
    codePoints_.resize(static_cast<std::size_t>(count) + 1);
    buffer = reinterpret_cast<utf8proc_int32_t*>(codePoints_.data());
    count = utf8proc_decompose(bytes, size, buffer, count, kOptions);
  }
  // Invalid UTF-8: the bytes stand for themselves.
  if (count < 0) {
    out += text;
    return;
  }
  // Composes, then writes UTF-8 over the code points.
  utf8proc_ssize_t length = utf8proc_reencode(buffer, count, kOptions);
  if (length < 0) {
    out += text;
    return;
  }
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}
