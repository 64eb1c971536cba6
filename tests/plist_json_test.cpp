// The JSON writer in both dialects, and the text of the scalars it shares
// with the output templates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "bplist_maker.h"
#include "plist/plist_json.h"
#include "plist/plist_scalar_text.h"
#include "plist_fixture.h"

namespace {

// Makes a new writer for each call, so nothing can carry over from one value to the next; the
// tests of a reused writer build their own.
std::string plainJson(plist::Value value) {
  std::string out;
  plist::JsonWriter(plist::JsonDialect::Plain).append(out, value);
  return out;
}

// A binary document whose root is one 8-byte real (0x23) or date (0x33).
plist::SharedValue binaryDouble(char marker, double value) {
  // Copies the bit pattern without converting the number, so NaN, infinities and the smallest
  // values reach the file unchanged.
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Appended rather than joined with +, which g++ 12 warns of wrongly.
  std::string object(1, marker);
  object += bplist::bigEndian(bits, 8);
  // The file has a single object, which makes it the root.
  bplist::File file{{object}};
  plist::ReadResult read = plist::readBytes(file.bytes());
  EXPECT_TRUE(read) << read.describe();
  // The failed expectation above has already recorded the error; an empty value lets the remaining
  // cases run.
  if (!read) return {};
  return {read.document, read.document->root()};
}

TEST(JsonWriter, WritesEveryKindInBothDialects) {
  // The tagged form wraps reals, dates and data in an object that names the kind, and gives reals
  // as text with up to 17 significant digits: 0.1 becomes 0.10000000000000001. The plain form
  // writes the short 0.1 and adds .0 to a whole number, so that 100 still reads as a real. JSON
  // has no NaN or infinity, so plain writes null for them while tagged keeps their names. A date's
  // value appears in the plain form alone.
  const struct {
    const char* xml;
    const char* tagged;
    const char* plain;
  } cases[] = {
      {"<string>Doodah</string>", "\"Doodah\"", "\"Doodah\""},
      {"<integer>-80000000000</integer>", "-80000000000", "-80000000000"},
      {"<integer>18446744073709551615</integer>", "18446744073709551615", "18446744073709551615"},
      {"<real>100</real>", "{\"real\":\"100\"}", "100.0"},
      {"<real>0.1</real>", "{\"real\":\"0.10000000000000001\"}", "0.1"},
      {"<real>1e16</real>", "{\"real\":\"10000000000000000\"}", "1e+16"},
      {"<real>-0</real>", "{\"real\":\"-0\"}", "-0.0"},
      {"<real>2.5e-7</real>", "{\"real\":\"2.4999999999999999e-07\"}", "2.5e-07"},
      {"<real>nan</real>", "{\"real\":\"nan\"}", "null"},
      {"<real>-inf</real>", "{\"real\":\"-inf\"}", "null"},
      {"<true/>", "true", "true"},
      {"<false/>", "false", "false"},
      {"<date>2017-03-27T20:16:14Z</date>", "{\"date\":null}", "\"2017-03-27T20:16:14Z\""},
      {"<data>PGJpbmFyeSBndW5rPg==</data>", "{\"data\":\"PGJpbmFyeSBndW5rPg==\"}", "\"PGJpbmFyeSBndW5rPg==\""},
      {"<data></data>", "{\"data\":\"\"}", "\"\""},
      {"<array/>", "[]", "[]"},
      {"<dict/>", "{}", "{}"},
      {"<dict><key>b</key><array><integer>1</integer><dict><key>c</key><real>2</real></dict></array>"
       "<key>a</key><string>x</string></dict>",
       "{\"b\":[1,{\"c\":{\"real\":\"2\"}}],\"a\":\"x\"}", "{\"b\":[1,{\"c\":2.0}],\"a\":\"x\"}"},
      // a repeated key stands at its first place with its last value
      {"<dict><key>k</key><integer>1</integer><key>j</key><integer>2</integer><key>k</key><integer>3</integer></dict>",
       "{\"k\":3,\"j\":2}", "{\"k\":3,\"j\":2}"},
  };
  for (const auto& c : cases) {
    plist::SharedValue value = readValue(c.xml);
    EXPECT_EQ(plist::toJson(value.value), c.tagged) << c.xml;
    EXPECT_EQ(plainJson(value.value), c.plain) << c.xml;
  }
}

TEST(JsonWriter, OneWriterServesManyDocuments) {
  // The writer outlives each document, which is released at the end of its pass. The same keys
  // come back at other places and in other documents, one of them with a quote to escape, so
  // anything the writer remembers about keys must not leak into the next document.
  plist::JsonWriter writer(plist::JsonDialect::Plain);
  std::string out;
  for (const char* xml : {"<dict><key>a</key><true/><key>b\"</key><false/></dict>",
                          "<dict><key>c</key><true/><key>a</key><false/></dict>",
                          "<array><dict><key>b\"</key><integer>1</integer></dict></array>"}) {
    plist::SharedValue value = readValue(xml);
    writer.append(out, value.value);
    out += '\n';
  }
  EXPECT_EQ(out, "{\"a\":true,\"b\\\"\":false}\n{\"c\":true,\"a\":false}\n[{\"b\\\"\":1}]\n");
}

TEST(JsonWriter, WritesEveryKeyOfADocumentWithManyKeys) {
  std::string xml = "<dict>", json = "{";
  for (int i = 0; i < 5000; ++i) {
    xml += "<key>k&quot;" + std::to_string(i) + "</key><true/>";
    // Expected text and XML grow in step, with a comma before every entry but the first: entry 1
    // adds ,"k\"1":true. The quote in the key makes each of the 5000 keys need escaping.
    json += (i ? ",\"k\\\"" : "\"k\\\"") + std::to_string(i) + "\":true";
  }
  xml += "</dict>";
  json += "}";
  plist::SharedValue value = readValue(xml);
  plist::JsonWriter writer(plist::JsonDialect::Plain);
  // The second pass uses the same writer on the same document and must repeat the first result
  // exactly, into a fresh string.
  for (int twice = 0; twice < 2; ++twice) {
    std::string out;
    writer.append(out, value.value);
    EXPECT_EQ(out, json);
  }
}

// A sink with a small block, which keeps each piece it is handed.
class PieceSink final : public plist::TextSink {
 public:
  PieceSink() { useBlock(block_, sizeof block_); }
  std::vector<std::string> pieces;

 private:
  // Each piece is copied, because the view points at bytes that the sink may overwrite with the
  // next ones.
  void take(std::string_view bytes) override { pieces.emplace_back(bytes); }
  char block_[64];
};

// Text of any length, one string or one piece of data included, goes through
// the sink's block in pieces of its size: nothing is built whole first.
TEST(JsonWriter, WritesLongValuesThroughTheSinkInPieces) {
  const std::string longText(1000, 'x');
  // 999 divides by 3, so the encoding has no padding and must come back letter for letter.
  const std::string base64(1332, 'A');  // 999 bytes of data
  plist::SharedValue value = readValue("<array><string>" + longText + "&#1;</string><data>" + base64 +
                                       "</data><dict><key>" + longText + "</key><integer>1</integer></dict></array>");
  PieceSink sink;
  plist::JsonWriter(plist::JsonDialect::Plain).append(sink, value.value);
  // Hands over what is still waiting in the block; without it the end of the text would be missing
  // from the pieces.
  sink.drain();
  std::string joined;
  for (const std::string& piece : sink.pieces) {
    // 64 is the size of the sink's block, and both numbers have to change together.
    EXPECT_LE(piece.size(), 64u);
    joined += piece;
  }
  EXPECT_EQ(joined, "[\"" + longText + "\\u0001\",\"" + base64 + "\",{\"" + longText + "\":1}]");
}

TEST(JsonWriter, NothingIsNull) {
  EXPECT_EQ(plist::toJson(plist::Value{}), "null");
  EXPECT_EQ(plainJson(plist::Value{}), "null");
}

TEST(JsonWriter, EscapesStringsAndReplacesBytesThatAreNotUtf8) {
  // Each byte that is not part of a valid sequence becomes its own U+FFFD, three bytes EF BF BD: a
  // surrogate gives three of them, and a cut sequence before z gives two with the z kept. Valid
  // UTF-8, the slash and 0x7F pass unescaped. The long case puts characters to escape after runs
  // of 16 plain ones. Texts with a zero byte need an explicit length.
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
      {"\x7f", "\"\x7f\""},
      {"abcdefghijklmnop\"qrstuvwxyz012345\\ABCDEFGH\x1f",
       "\"abcdefghijklmnop\\\"qrstuvwxyz012345\\\\ABCDEFGH\\u001f\""},
      {"Mässig, Maß \xE2\x82\xAC \xF0\x9F\x8E\xB5", "\"Mässig, Maß \xE2\x82\xAC \xF0\x9F\x8E\xB5\""},
      {"a\xE9z", "\"a\xEF\xBF\xBDz\""},                                              // Latin-1
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // overlong /
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // a surrogate
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // above U+10FFFF
      {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // cut short at the end
      {"\xE2\x82z", "\"\xEF\xBF\xBD\xEF\xBF\xBDz\""},
  };
  for (const auto& c : cases) {
    std::string out;
    plist::appendJsonString(out, c.text);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

TEST(JsonWriter, WritesBinaryRealsAndDatesOfAnyValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A date is rounded down to a whole second, so half a second before 2001 falls in the last
  // second of 2000. Dates that are not finite or lie too far off have no text and become null, as
  // do reals without a JSON form.
  const struct {
    char marker;
    double value;
    const char* plain;
  } cases[] = {
      {'\x23', 3.0, "3.0"},
      {'\x23', 1e300, "1e+300"},
      {'\x23', 5e-324, "5e-324"},
      {'\x23', -inf, "null"},
      {'\x33', 0.0, "\"2001-01-01T00:00:00Z\""},
      {'\x33', -0.5, "\"2000-12-31T23:59:59Z\""},
      {'\x33', nan, "null"},
      {'\x33', inf, "null"},
      {'\x33', 1e300, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(plainJson(binaryDouble(c.marker, c.value).value), c.plain) << c.value;
}

TEST(ScalarText, DatesFromTheFirstYearToTheLast) {
  // The seconds from 1970 to 2001: 31 years with 8 leap days are 11323 days of 86400 seconds.
  // Subtracting it turns a Unix time into the date count used here.
  const double kUnixAt2001 = 978307200.0;
  // The range is years 1 to 9999, judged after rounding down: half a second before year 1 falls
  // outside, while half a second past the last second of 9999 still counts as that second. The
  // dates in 1600 and 2000 test century years that are leap years.
  const struct {
    double secondsSince2001;
    const char* text;  // null: no text
  } cases[] = {
      {0.0, "2001-01-01T00:00:00Z"},
      {0.999, "2001-01-01T00:00:00Z"},
      {-0.001, "2000-12-31T23:59:59Z"},
      {-kUnixAt2001, "1970-01-01T00:00:00Z"},
      {-kUnixAt2001 - 1.0, "1969-12-31T23:59:59Z"},
      {-2343258123.0, "1926-09-30T22:57:57Z"},
      {2147483647.0 - kUnixAt2001, "2038-01-19T03:14:07Z"},
      {4294967296.0 - kUnixAt2001, "2106-02-07T06:28:16Z"},
      {-26524800.0, "2000-02-29T00:00:00Z"},
      {-12649176000.0, "1600-03-01T12:00:00Z"},
      {-62135596800.0 - kUnixAt2001, "0001-01-01T00:00:00Z"},
      {-62135596800.0 - kUnixAt2001 - 0.5, nullptr},
      {253402300799.0 - kUnixAt2001, "9999-12-31T23:59:59Z"},
      {253402300799.0 - kUnixAt2001 + 0.5, "9999-12-31T23:59:59Z"},
      {253402300800.0 - kUnixAt2001, nullptr},
      {std::numeric_limits<double>::quiet_NaN(), nullptr},
      {-std::numeric_limits<double>::infinity(), nullptr},
  };
  for (const auto& c : cases) {
    // The starting character shows that the date is appended, and that a refused date leaves the
    // text as it was.
    std::string out = "<";
    bool written = plist::appendDate(out, c.secondsSince2001);
    EXPECT_EQ(written, c.text != nullptr) << c.secondsSince2001;
    EXPECT_EQ(out, std::string("<") + (c.text ? c.text : "")) << std::fixed << c.secondsSince2001;
  }
}

TEST(ScalarText, Base64PadsTheLastGroup) {
  // One byte left over gives two characters and two equals signs, two bytes give three and one.
  // The last case has a zero byte and reaches the slash and the plus, the two characters outside
  // letters and digits.
  const struct {
    std::string bytes;
    const char* text;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& c : cases) {
    std::string out;
    plist::appendBase64(out, c.bytes);
    EXPECT_EQ(out, c.text);
  }
}

}  // namespace
