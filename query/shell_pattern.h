// The shell patterns of -name, -genre, -artist, -album and -playlist.
#pragma once

// Whether `str` matches `pattern` as a whole, ASCII letter case ignored, each
// byte one character.
bool matchesShellPattern(const char* str, const char* pattern);
