#include "query/folded_text.h"

#include <utf8proc.h>

namespace {

constexpr auto kOptions = static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STABLE);

}  // namespace

void TextFolder::append(std::string& out, std::string_view text) {
  if (text.empty()) return;
  // ASCII is in NFC already, and folds to its lower case: most of a
  // library's texts are, and skip the decoding into code points.
  if (isAscii(text)) {
    for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return;
  }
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
