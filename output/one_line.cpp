/*
 * Turns UTF-8 text into a single line by replacing each line break with one space.
 */
#include "output/one_line.h"

std::size_t lineBreakAt(std::string_view text) {
  if (text.starts_with('\r') || text.starts_with('\n')) return 1;
  if (text.starts_with("\xC2\x85")) return 2;
  if (text.starts_with("\xE2\x80\xA8") || text.starts_with("\xE2\x80\xA9")) return 3;
  return 0;
}

// The bytes between those that may begin a line break go on in runs.
void writeOnOneLine(plist::TextSink& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c != '\r' && c != '\n' && c != '\xC2' && c != '\xE2') {
      ++i;
      continue;
    }
    // C2 and E2 also lead ordinary characters, such as C2 A9: length 0 leaves those bytes in the
    // run.
    const std::size_t length = lineBreakAt(text.substr(i));
    if (length == 0) {
      ++i;
      continue;
    }
    out.append(text.substr(run, i - run));
    out.append(' ');
    // CR LF counts as two breaks and gives two spaces.
    i += length;
    run = i;
  }
  out.append(text.substr(run));
}
