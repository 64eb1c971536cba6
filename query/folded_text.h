// The one form that the queries compare texts in, whatever case and
// composition the file stores them in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whether every byte of `text` is ASCII: such a text is in NFC and folds to
// its lower case.
inline bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Brings texts to Unicode NFC with full case folding. It keeps its working
// space from text to text: a query folds a text or more per entry.
class TextFolder {
 public:
  // Appends `text` folded; a text that is not valid UTF-8 as its bytes.
  void append(std::string& out, std::string_view text);

 private:
  // False, `out` as it was, for a text of other characters.
  static bool appendLatin1(std::string& out, std::string_view text);
  void appendDecoded(std::string& out, std::string_view text);

  std::vector<std::int32_t> codePoints_;
};

inline std::string foldedText(std::string_view text) {
  std::string folded;
  TextFolder().append(folded, text);
  return folded;
}
