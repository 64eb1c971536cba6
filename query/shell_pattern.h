// The shell patterns of -name, -genre, -artist, -album and -playlist: the
// rules of POSIX fnmatch with FNM_CASEFOLD and no other flag, in the C
// locale, where a character is a byte and only ASCII letters fold. Ours, so
// that every system matches alike.
#pragma once

#include <string_view>

// Whether `text` as a whole matches `pattern`: `*` any run of bytes, `/` and
// a leading `.` too; `?` one byte; `[...]` one of a set (`a-z` a range, `!`
// or `^` first to negate, `]` first for itself, `[:alpha:]` and the other
// classes, `[=a=]` and `[.a.]` for `a`), which stands for `[` itself when it
// is never closed; `\` the next byte for itself, and a pattern that ends in a
// lone `\` matches nothing.
bool matchesShellPattern(std::string_view text, std::string_view pattern);
// The same for C strings, which end at their NUL as fnmatch's do. Inline:
// each track is asked four times, mostly with the default "*", which matches
// every string, a leading period and a slash too, without a walk.
inline bool matchesShellPattern(const char* str, const char* pattern) {
  if (pattern[0] == '*' && pattern[1] == '\0') return true;
  return matchesShellPattern(std::string_view(str), std::string_view(pattern));
}
