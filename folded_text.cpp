#include "folded_text.h"

#include <cstdlib>

#include <utf8proc.h>

void appendFoldedText(std::string& out, std::string_view text) {
  if (text.empty()) return;
  utf8proc_uint8_t* folded = nullptr;
  utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                   &folded, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STABLE));
  // A negative length is invalid UTF-8 (or no memory for the result): the
  // bytes then stand for themselves.
  if (length < 0) {
    out += text;
  } else {
    out.append(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length));
  }
  std::free(folded);
}
