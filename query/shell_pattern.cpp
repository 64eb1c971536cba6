#include "query/shell_pattern.h"

#include <fnmatch.h>

bool matchesShellPattern(const char* str, const char* pattern) {
  // Without FNM_PERIOD or FNM_PATHNAME, "*" matches every string: the default
  // pattern needs no call.
  if (pattern[0] == '*' && pattern[1] == '\0') return true;
  return ::fnmatch(pattern, str, FNM_CASEFOLD) == 0;
}
