// A document cut short says so, at the place just after its last byte,
// wherever the cut falls: in a tag, a text, a comment or the prolog.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "plist/plist_reader.h"
#include "tests/cut_in_parts.h"
#include "tests/test_files.h"
#include "tests/utf16_encode.h"

namespace {

using plist::ReadError;

struct Place {
  std::uint32_t line = 1;
  std::uint32_t column = 1;
};

// After the last byte of UTF-8 text: a character cut short counts as one.
Place placeAfterUtf8(std::string_view text) {
  Place place;
  for (char c : text) {
    if (c == '\n')
      place = Place{place.line + 1, 1};
    else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++place.column;
  }
  return place;
}

// After the last byte of UTF-16 text; a pair of surrogates is one character,
// and so is half a unit.
Place placeAfterUtf16(std::string_view bytes, bool bigEndian) {
  Place place;
  bool afterHigh = false;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto high = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
    auto low = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
    bool lowSurrogate = high >= 0xDC && high <= 0xDF;
    if (high == 0 && low == '\n')
      place = Place{place.line + 1, 1};
    else if (!(lowSurrogate && afterHigh))
      ++place.column;
    afterHigh = high >= 0xD8 && high <= 0xDB;
  }
  if (bytes.size() % 2 != 0) ++place.column;
  return place;
}

struct Form {
  const char* name;
  std::string bytes;
  bool utf16;
  bool bigEndian;
};

// Every prefix shorter than the root's end fails as cut short; the empty one
// is empty, and from the root's end on only white space is missing.
void expectEveryPrefixCutShort(const Form& form) {
  const std::string close = form.utf16 ? toUtf16("</plist>", form.bigEndian) : "</plist>";
  const std::size_t closeAt = form.bytes.rfind(close);
  ASSERT_NE(closeAt, std::string::npos) << form.name << " has no </plist>";
  const std::size_t rootEnd = closeAt + close.size();
  // A byte order mark alone holds no character: the document is empty.
  std::size_t bom = 0;
  if (form.bytes.starts_with("\xEF\xBB\xBF")) bom = 3;
  if (form.bytes.starts_with("\xFF\xFE") || form.bytes.starts_with("\xFE\xFF")) bom = 2;
  for (std::size_t n = 0; n <= form.bytes.size(); ++n) {
    // Past the first few KB a UTF-16 export repeats what went before: a sample does.
    if (form.utf16 && n > 4096 && form.bytes.size() - n > 1024 && n % 61 > 1) continue;
    std::string_view prefix(form.bytes.data(), n);
    plist::ReadResult result = plist::readBytes(prefix);
    // Half a unit of the white space after the root is still a cut.
    if (n >= rootEnd && !(form.utf16 && n % 2 != 0)) {
      EXPECT_TRUE(result) << form.name << " cut to " << n << ": " << result.describe();
      continue;
    }
    if (n == 0 || n == bom) {
      EXPECT_EQ(result.error, ReadError::EmptyDocument) << form.name << " cut to " << n;
      // Still a place in a text document, not an offset in a binary one.
      EXPECT_GE(result.line, 1u) << form.name << " cut to " << n;
      continue;
    }
    Place place = form.utf16 ? placeAfterUtf16(prefix, form.bigEndian) : placeAfterUtf8(prefix);
    ASSERT_EQ(result.describe(), "line " + std::to_string(place.line) + ", column " + std::to_string(place.column) +
                                     ": unexpected end of the document")
        << form.name << " cut to " << n;
  }
}

TEST(CutShort, EveryPrefixOfAnExport) {
  const std::string utf8 = fileBytes(dataPath("real-libraries/tracklist-music-1.0.6.xml"));
  std::string declared16 = utf8;
  declared16.replace(declared16.find("UTF-8"), 5, "UTF-16");
  const Form forms[] = {
      {"UTF-8", utf8, false, false},
      {"UTF-16LE with a byte order mark", withBom(toUtf16(declared16, false), false), true, false},
      {"UTF-16BE without one", toUtf16(declared16, true), true, true},
  };
  for (const Form& form : forms) expectEveryPrefixCutShort(form);
  // Read in parts, a prefix is cut short in the part that holds its end.
  CutInParts parts(4096);
  expectEveryPrefixCutShort(forms[0]);
}

// Constructs an export seldom holds, cut anywhere.
TEST(CutShort, EveryPrefixOfRarerMarkup) {
  const std::string document =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding='UTF-8' ?>\n"
      "<!DOCTYPE plist [ <!ENTITY e \"x]>\"> <!-- ] --> ]>\n"
      "<?pi data?><!-- before --><plist version = \"1.0\" >\n"
      "<dict><key>a&amp;<![CDATA[<b>]]></key ><string>x<!-- c -->y&#x1F3B5;\r\n</string >"
      "<key>\xC3\xA9</key><array><true /><false/><data>AA==</data><real>1.5</real></array>"
      "<key>k</key><integer>12</integer></dict>\n</plist>";
  expectEveryPrefixCutShort({"rarer markup", document, false, false});
  {
    CutInParts parts(7);
    expectEveryPrefixCutShort({"rarer markup in parts", document, false, false});
  }
  std::string utf16 = document.substr(3);
  utf16.replace(utf16.find("UTF-8"), 5, "UTF-16");
  expectEveryPrefixCutShort({"rarer markup in UTF-16", withBom(toUtf16(utf16, false), false), true, false});
}

}  // namespace
