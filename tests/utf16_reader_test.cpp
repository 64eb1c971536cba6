#include <gtest/gtest.h>

#include <string>

#include "plist/plist_reader.h"
#include "tests/test_files.h"
#include "tests/utf16_encode.h"

namespace {

TEST(Utf16Reader, ReadsAsTheUtf8Original) {
  const std::string original =
      dumped(plist::readFile(dataPath("plist-vectors/cpython/TESTDATA_FMT_XML.plist").c_str()));
  for (const char* name : {"xml_encodings-utf16le-bom.plist", "xml_encodings-utf16be-bom.plist"}) {
    std::string bytes = fileBytes(dataPath(std::string("plist-vectors/cpython/") + name));
    EXPECT_EQ(dumped(plist::readBytes(bytes)), original) << name;
    // Without its byte order mark the declaration tells the byte order.
    EXPECT_EQ(dumped(plist::readBytes(bytes.substr(2))), original) << name << " without BOM";
  }
}

TEST(Utf16Reader, ReportsPlacesInCharactersOfTheOriginal) {
  // Line 3 holds a character outside the BMP (two UTF-16 units) before the fault.
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist><dict>\n"
      "<key>\xF0\x9F\x8E\xB5 \xC3\xA9</key><integer>x1</integer></dict></plist>\n";
  auto utf8 = plist::readBytes("<?xml version=\"1.0\"?>" + document.substr(document.find('\n')));
  ASSERT_EQ(utf8.error, plist::ReadError::MalformedInteger);
  for (bool bigEndian : {false, true}) {
    for (const std::string& bytes : {toUtf16(document, bigEndian), withBom(toUtf16(document, bigEndian), bigEndian)}) {
      auto result = plist::readBytes(bytes);
      EXPECT_EQ(result.error, plist::ReadError::MalformedInteger);
      EXPECT_EQ(result.line, 3u);
      EXPECT_EQ(result.column, 15u);  // at "<integer>", after "<key>", 3 characters and "</key>"
      EXPECT_EQ(result.column, utf8.column);
    }
  }
}

TEST(Utf16Reader, ConvertsEveryCharacter) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>";
  const std::string tail = "</string></plist>";
  // A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
  std::string bytes = withBom(toUtf16(head, false) +
                                  std::string("\x00\xD8"
                                              "a\0",
                                              4) +
                                  toUtf16(tail, false),
                              false);
  auto result = plist::readBytes(bytes);
  ASSERT_TRUE(result) << result.describe();
  EXPECT_EQ(*result.document->root().text(),
            "\xEF\xBF\xBD"
            "a");

  // Long enough, and at odd units, so that pairs straddle the pieces it is converted in.
  std::string emoji = "x";
  for (int i = 0; i < 5000; ++i) emoji += "\xF0\x9F\x98\x80";
  result = plist::readBytes(withBom(toUtf16("<plist><string>" + emoji + "</string></plist>", true), true));
  ASSERT_TRUE(result) << result.describe();
  EXPECT_EQ(*result.document->root().text(), emoji);

  // U+0000 is refused as in UTF-8, and a stray last byte stands after the root.
  EXPECT_EQ(plist::readBytes(withBom(toUtf16(head, true) + std::string("\0\0", 2) + toUtf16(tail, true), true)).error,
            plist::ReadError::NulCharacter);
  EXPECT_EQ(plist::readBytes(withBom(toUtf16(head + "a" + tail, true), true) + "x").error,
            plist::ReadError::ContentAfterRoot);
}

}  // namespace
