// The one form that the queries compare texts in, whatever case and
// composition the file stores them in.
#pragma once

#include <string>
#include <string_view>

// Appends `text` in Unicode NFC with full case folding; a text that is not
// valid UTF-8 is appended as its bytes.
void appendFoldedText(std::string& out, std::string_view text);

inline std::string foldedText(std::string_view text) {
  std::string folded;
  appendFoldedText(folded, text);
  return folded;
}
