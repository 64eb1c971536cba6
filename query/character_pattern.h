// Shell patterns matched a character at a time, for texts in their folded
// form (folded_text.h).
#pragma once

#include <string_view>

// Whether `text` as a whole matches `pattern`: `*` any run of characters, `?`
// one character, `[...]` one of a set (`a-z` a range, `!` or `^` first to negate,
// `]` first for itself), `\` the next character for itself. A character is
// a UTF-8 sequence; each byte of one that is not valid stands alone.
bool matchesCharacterPattern(std::string_view text, std::string_view pattern);
