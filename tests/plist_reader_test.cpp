// The XML property-list reader: values, refusals with their place, and the
// documents of other readers' test suites.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "plist/plist_json.h"
#include "plist/plist_reader.h"
#include "tests/file_bytes.h"
#include "tests/value_forms.h"

namespace {

// The value as JSON, or the error as "line:column: message".
std::string outcome(std::string_view xml) {
  // The view goes to the reader with its own length, so a NUL inside it would be kept; a document
  // passed as a const char* ends at its first NUL.
  plist::ReadResult result = plist::readBytes(xml);
  if (!result) return result.describe();
  // A refused document returned its description above, so the pointer is set here. The root is
  // turned into text while result still holds the document it belongs to.
  return plist::toJson(result.document->root());
}

// Both sides are C strings, which end at their first NUL. Documents that hold a NUL cannot be
// listed this way and are built as std::string in RefusesNulWhereItStands and
// EntryValuesReadAsInArrays.
struct Case {
  const char* document;
  const char* expected;
};

// The fixture has no state of its own. It is there so that each case is a test by itself and one
// failure does not hide the rest.
class ValidDocument : public testing::TestWithParam<Case> {};

// One comparison covers acceptance and value together: a document that is refused by mistake shows
// its error message where the JSON was expected.
TEST_P(ValidDocument, GivesItsValue) { EXPECT_EQ(outcome(GetParam().document), GetParam().expected); }

// Some results take a little arithmetic. The references D83C and DFB5 join as 0x10000 + (0x3C <<
// 10) + 0x3B5 = 0x1F3B5, the four bytes F0 9F 8E B5, while either one alone becomes U+FFFD. Ten
// base64 digits without padding carry 60 bits, so seven bytes, and come back with "==". A leading
// zero does not mean octal: 0123 is 123. Dates are null in the JSON, so their instants are checked
// in DatesGiveTheirSeconds. The literal with \x1f is split because a following b would count as a
// hex digit.
INSTANTIATE_TEST_SUITE_P(
    Reader, ValidDocument,
    testing::Values(
        // Document structure.
        Case{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict/>\n</plist>\n",
             "{}"},
        Case{"\xEF\xBB\xBF<plist><array/></plist>", "[]"}, Case{"<string>bare root</string>", "\"bare root\""},
        Case{"<!-- a --><?pi x?><plist><!-- b --><true/><?pi?></plist><!-- c -->\n", "true"},
        Case{"<!DOCTYPE plist [ <!ENTITY e \"x]>\"> <!-- ] --> ]><plist><false /></plist>", "false"},
        Case{"<plist><dict><key>a</key><dict><key>b</key><array><integer>1</integer><array/></array></dict></dict></"
             "plist>",
             "{\"a\":{\"b\":[1,[]]}}"},
        // Text is kept exactly: white space, line breaks, control characters, raw UTF-8.
        Case{"<plist><string> two\n\tlines </string></plist>", "\" two\\n\\tlines \""},
        Case{"<plist><string>a\x01\x1f"
             "b</string></plist>",
             "\"a\\u0001\\u001fb\""},
        Case{"<plist><string>Caf\xC3\xA9 \xE2\x96\xBB</string></plist>", "\"Caf\xC3\xA9 \xE2\x96\xBB\""},
        Case{"<plist><string>cr\r\nlf\rx</string></plist>", "\"cr\\nlf\\nx\""},
        // A character reference is not a line end: CR stays CR, in keys too.
        Case{"<plist><dict><key>k&#13;</key><string>&#13;&#xD;&#10;|\r\n|<![CDATA[\r]]></string></dict></plist>",
             "{\"k\\r\":\"\\r\\r\\n|\\n|\\n\"}"},
        Case{"<plist><string/></plist>", "\"\""},
        // References, CDATA, comments inside text.
        Case{"<plist><string>&amp;&lt;&gt;&quot;&apos;&#38;&#x26;</string></plist>", "\"&<>\\\"'&&\""},
        Case{"<plist><string>&#xD83C;&#xDFB5;|&#xD83C;|&#xDFB5;|&#1;</string></plist>",
             "\"\xF0\x9F\x8E\xB5|\xEF\xBF\xBD|\xEF\xBF\xBD|\\u0001\""},
        Case{"<plist><string>a<![CDATA[<b>&amp;]]>c<!-- no -->d<?pi?>e</string></plist>", "\"a<b>&amp;cde\""},
        Case{"<plist><dict><key>k<![CDATA[&]]></key><string>v</string></dict></plist>", "{\"k&\":\"v\"}"},
        // Scalars.
        Case{"<plist><array><integer>0</integer><integer> -17 </integer><integer>+5</integer><integer>0x1F</integer>"
             "<integer>-0x2a</integer><integer>0123</integer><integer>9223372036854775807</integer>"
             "<integer>-9223372036854775808</integer><integer>18446744073709551615</integer></array></plist>",
             "[0,-17,5,31,-42,123,9223372036854775807,-9223372036854775808,18446744073709551615]"},
        Case{"<plist><array><real>1.5</real><real>-0.25e2</real><real>1e4</real><real>inf</real><real>-inf</real></"
             "array></plist>",
             "[{\"real\":\"1.5\"},{\"real\":\"-25\"},{\"real\":\"10000\"},{\"real\":\"inf\"},{\"real\":\"-inf\"}]"},
        Case{"<plist><array><date>2020-09-09T12:00:59Z</date><date>1904-01-01T00:00:00Z</date><date>2024-02-29Z</date>"
             "<date>2040Z</date></array></plist>",
             "[{\"date\":null},{\"date\":null},{\"date\":null},{\"date\":null}]"},
        Case{"<plist><array><data>\n\tAAEC\n\t/w==\n</data><data></data><data>AAAAvgAAAA</data></array></plist>",
             "[{\"data\":\"AAEC/w==\"},{\"data\":\"\"},{\"data\":\"AAAAvgAAAA==\"}]"},
        // A repeated key keeps its first place and takes its last value.
        Case{"<plist><dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
             "<key>a</key><integer>3</integer></dict></plist>",
             "{\"a\":3,\"b\":2}"},
        // Dictionaries of one kind: a key met before, spelled with a reference, and
        // a repeated key in the second of two.
        Case{"<plist><array><dict><key>a&amp;b</key><true/><key>c</key><true/></dict>"
             "<dict><key>a&amp;b</key><true/><key>c</key><false/><key>a&amp;b</key><false/></dict></array></plist>",
             "[{\"a&b\":true,\"c\":true},{\"a&b\":false,\"c\":false}]"},
        // Texts equal to the one before under the same key, decoded or plain,
        // among texts that differ.
        Case{"<plist><array><dict><key>a</key><string>x&amp;y</string><key>b</key><string>p</string></dict>"
             "<dict><key>a</key><string>x&amp;y</string><key>b</key><string>p</string></dict>"
             "<dict><key>a</key><string>x&amp;yz</string><key>b</key><string>q</string></dict>"
             "<string>p</string><string>p</string><string></string><string/></array></plist>",
             "[{\"a\":\"x&y\",\"b\":\"p\"},{\"a\":\"x&y\",\"b\":\"p\"},{\"a\":\"x&yz\",\"b\":\"q\"},\"p\",\"p\",\"\","
             "\"\"]"},
        // Attributes are read and ignored, also where they hold '>'.
        Case{"<plist version='1.0'><dict><key q=\">\">k</key><string x=\"1\" >v</string ></dict></plist >",
             "{\"k\":\"v\"}"}));

// The place belongs to the expectation as much as the reason does: a reader that refuses for the
// right reason but points elsewhere fails the case.
struct ErrorCase {
  const char* document;
  plist::ReadError error;
  std::uint32_t line;
  // Counted from 1 in characters, starting again on each line. A byte order mark counts as one
  // character, so a document of nothing else ends at column 2.
  std::uint32_t column;
};

// Kept apart from ValidDocument because its parameter type differs: a refusal needs a reason and
// two numbers instead of a JSON text.
class InvalidDocument : public testing::TestWithParam<ErrorCase> {};

TEST_P(InvalidDocument, SaysWhatAndWhere) {
  const ErrorCase& c = GetParam();
  plist::ReadResult result = plist::readBytes(c.document);
  // Must stop the test when the document is accepted, since the error and place compared below
  // mean something only for a refusal.
  ASSERT_FALSE(result) << c.document;
  // A refusal hands out no partly read document, even when the fault comes after values that were
  // read without trouble.
  EXPECT_EQ(result.document, nullptr);
  // The messages are compared instead of the enum values, so a failure prints words and not bare
  // numbers. Making one side a std::string ensures that characters are compared and not pointers.
  EXPECT_EQ(errorMessage(result.error), std::string(errorMessage(c.error))) << c.document;
  EXPECT_EQ(result.line, c.line) << c.document;
  EXPECT_EQ(result.column, c.column) << c.document;
}

using E = plist::ReadError;
// The expected place follows the kind of fault. A scalar with bad content is reported at its start
// tag: in "<plist><integer>1.5" that is column 8, after the seven characters of "<plist>". A bad
// reference is reported at its ampersand, so "<plist><string>&amp" gives 7 + 8 + 1 = 16. A key
// without a value is reported at whatever stands where the value belongs, and an unclosed
// construct at the end of the document. In the last case two two-byte characters precede the
// ampersand, which gives column 18; counting bytes would give 20.
INSTANTIATE_TEST_SUITE_P(
    Reader, InvalidDocument,
    testing::Values(
        ErrorCase{"", E::EmptyDocument, 1, 1}, ErrorCase{"\xEF\xBB\xBF", E::EmptyDocument, 1, 2},
        ErrorCase{"<?xml version=\"1.0\"?>\n", E::UnexpectedEnd, 2, 1}, ErrorCase{"junk", E::UnexpectedText, 1, 1},
        ErrorCase{"<plist>", E::UnexpectedEnd, 1, 8},
        ErrorCase{"<plist><dict>\n<key>a</key>\n<string>b", E::UnexpectedEnd, 3, 10},
        ErrorCase{"<plist><dict></array></plist>", E::MismatchedTag, 1, 14},
        ErrorCase{"<plist><string>a</str></plist>", E::MismatchedTag, 1, 17},
        ErrorCase{"<plist><integer>10</plist>", E::MismatchedTag, 1, 19},
        ErrorCase{"<plist><null/></plist>", E::UnknownElement, 1, 8},
        ErrorCase{"<plist><array>\n  <plist/></array></plist>", E::MisplacedPlist, 2, 3},
        ErrorCase{"<plist/>", E::EmptyPlist, 1, 1}, ErrorCase{"<plist></plist>", E::EmptyPlist, 1, 8},
        ErrorCase{"<plist><true/><false/></plist>", E::ExtraValue, 1, 15},
        ErrorCase{"<plist><dict><string>x</string></dict></plist>", E::ValueWithoutKey, 1, 14},
        ErrorCase{"<plist><dict><key>a</key></dict></plist>", E::KeyWithoutValue, 1, 26},
        ErrorCase{"<plist><dict><key>a</key><key>b</key></dict></plist>", E::KeyWithoutValue, 1, 26},
        ErrorCase{"<plist><array><key>a</key></array></plist>", E::KeyOutsideDictionary, 1, 15},
        ErrorCase{"<plist><dict>text</dict></plist>", E::UnexpectedText, 1, 14},
        ErrorCase{"<plist><string>a<b/></string></plist>", E::ElementInText, 1, 17},
        ErrorCase{"<plist><string>&amp</string></plist>", E::MalformedEntity, 1, 16},
        ErrorCase{
            "<plist><array><dict><key>a&amp;b</key><true/></dict><dict><key>a&b</key><true/></dict></array></plist>",
            E::MalformedEntity, 1, 65},
        ErrorCase{"<plist><string>&nbsp;</string></plist>", E::UnknownEntity, 1, 16},
        ErrorCase{"<plist><string>&#0;</string></plist>", E::InvalidCharacterReference, 1, 16},
        ErrorCase{"<plist><string>&#x110000;</string></plist>", E::InvalidCharacterReference, 1, 16},
        ErrorCase{"<plist><string>&#12a;</string></plist>", E::InvalidCharacterReference, 1, 16},
        ErrorCase{"<!DOCTYPE p [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>", E::UnknownEntity, 1, 46},
        ErrorCase{"<plist><integer></integer></plist>", E::MalformedInteger, 1, 8},
        ErrorCase{"<plist><integer>0x</integer></plist>", E::MalformedInteger, 1, 8},
        ErrorCase{"<plist><integer>1.5</integer></plist>", E::MalformedInteger, 1, 8},
        ErrorCase{"<plist><integer/></plist>", E::MalformedInteger, 1, 8},
        ErrorCase{"<plist><integer>18446744073709551616</integer></plist>", E::IntegerOutOfRange, 1, 8},
        ErrorCase{"<plist><integer>-9223372036854775809</integer></plist>", E::IntegerOutOfRange, 1, 8},
        ErrorCase{"<plist><real>1.2.3</real></plist>", E::MalformedReal, 1, 8},
        ErrorCase{"<plist><real></real></plist>", E::MalformedReal, 1, 8},
        ErrorCase{"<plist><date>2020-13-01T00:00:00Z</date></plist>", E::MalformedDate, 1, 8},
        ErrorCase{"<plist><date>2023-02-29T00:00:00Z</date></plist>", E::MalformedDate, 1, 8},
        ErrorCase{"<plist><date>2020-01-01T00:00:00</date></plist>", E::MalformedDate, 1, 8},
        ErrorCase{"<plist><data>*@&amp;%#helo</data></plist>", E::MalformedData, 1, 8},
        ErrorCase{"<plist><data>QQ=A</data></plist>", E::MalformedData, 1, 8},
        ErrorCase{"<plist><data>QUJDR</data></plist>", E::MalformedData, 1, 8},
        ErrorCase{"<plist><true>yes</true></plist>", E::NonEmptyBoolean, 1, 8},
        ErrorCase{"<plist><true/></plist>\n<plist><true/></plist>", E::ContentAfterRoot, 2, 1},
        ErrorCase{"<plist><true/></plist>x", E::ContentAfterRoot, 1, 23},
        ErrorCase{"<?xml version=\"1.0\" encoding=\"Bogus\"?><plist/>", E::UnsupportedEncoding, 1, 31},
        ErrorCase{"<!DOCTYPE plist \"unclosed>", E::UnexpectedEnd, 1, 27},
        ErrorCase{"<plist><!-- open</plist>", E::UnexpectedEnd, 1, 25},
        ErrorCase{"<plist><string a=\"1></string></plist>", E::UnexpectedEnd, 1, 38},
        ErrorCase{"<plist><string><![CDATA[x</string></plist>", E::UnexpectedEnd, 1, 43},
        // Columns count characters, not bytes.
        ErrorCase{"<plist><string>\xC3\xA9\xC3\xA9&bad;</string></plist>", E::UnknownEntity, 1, 18}));

// A NUL is reported as its own error inside text, inside CDATA and between elements, and is not
// mistaken for the end of the input or for stray text.
TEST(Reader, RefusesNulWhereItStands) {
  // The length has to be given, because the constructor that takes a plain C string would stop at
  // the NUL. It is 7 + 8 + 3 + 9 + 8 = 35: two start tags, three characters of text and two end
  // tags.
  std::string document("<plist><string>a\0b</string></plist>", 35);
  plist::ReadResult result = plist::readBytes(document);
  EXPECT_EQ(result.error, plist::ReadError::NulCharacter);
  // The two start tags take 15 columns and the letter a takes the sixteenth, so the NUL stands in
  // column 17.
  EXPECT_EQ(result.column, 17u);
  // Again an explicit length: 15 for the start tags, 9 for the CDATA opening, 1 for the NUL, 3 for
  // the CDATA end and 17 for the end tags, 45 together.
  document = std::string("<plist><string><![CDATA[\0]]></string></plist>", 45);
  EXPECT_EQ(plist::readBytes(document).error, plist::ReadError::NulCharacter);
  // Between elements, before the root and after it: the same fault, the same reason.
  using namespace std::string_literals;
  // The s suffix keeps the characters after the NUL; as plain C strings these documents would be
  // cut there, and the first would be empty.
  for (const std::string& between : {"\0<plist/>"s, "<plist>\0<true/></plist>"s,
                                     "<plist><array><true/>\0</array></plist>"s, "<plist><true/></plist>\0"s}) {
    plist::ReadResult result = plist::readBytes(between);
    EXPECT_EQ(result.error, plist::ReadError::NulCharacter) << result.describe();
    // find counts from 0 and columns from 1. The offset can stand for the column because these
    // documents have one line and hold single-byte characters.
    EXPECT_EQ(result.column, between.find('\0') + 1);
  }
}

// Faults in the document are described with their place, while failures of the operating system
// carry its error number and are described in the system's own words, without a place.
TEST(Reader, DescribesErrors) {
  EXPECT_EQ(plist::readBytes("<plist>\n<dict>\n  <key>a</key>\n</dict></plist>").describe(),
            "line 4, column 1: dictionary key without a value");
  // readFile does not throw or abort on a path that is not there; the failure comes back in the
  // same result type as a malformed document.
  plist::ReadResult missing = plist::readFile("/nonexistent/library.xml");
  EXPECT_EQ(missing.error, plist::ReadError::System);
  EXPECT_EQ(missing.systemError, ENOENT);
  EXPECT_EQ(missing.describe(), std::strerror(ENOENT));
  // A directory exists and can be opened for reading on POSIX systems, so it has to be refused for
  // another reason than a missing path.
  EXPECT_EQ(plist::readFile(TESTDATA_DIR).systemError, EISDIR);
}

// The same bytes go in through readFile and through readBytes, and the values must agree. The JSON
// is not compared with a recorded text here, so this shows agreement and not correctness.
TEST(Reader, ReadsFilesLikeMemory) {
  std::string path = std::string(TESTDATA_DIR) + "/plist-vectors/cpython/TESTDATA_FMT_XML.plist";
  plist::ReadResult fromFile = plist::readFile(path.c_str());
  // Needed before the document is dereferenced. If only the read from memory failed, the
  // comparison below would show its error message against the JSON.
  ASSERT_TRUE(fromFile) << fromFile.describe();
  EXPECT_EQ(plist::toJson(fromFile.document->root()), outcome(fileBytes(path)));
}

// Every document of the other suites that this reader accepts gives the value
// recorded beside it; every other one is refused.
TEST(Reader, OtherSuitesVectors) {
  // The trailing slash matters: names from the manifest are appended to this string directly.
  std::string base = std::string(TESTDATA_DIR) + "/plist-vectors/";
  std::ifstream manifest(base + "MANIFEST");
  std::string line;
  // Counts the manifest lines acted on, so that the check after the loop can tell a real run from
  // one with nothing to read.
  int checked = 0;
  while (std::getline(manifest, line)) {
    // Empty lines and lines that begin with # carry no vector, and they are not counted.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, expected;
    // Fields are split at white space, so a file name in the manifest cannot hold a space. A line
    // without a second field leaves expected empty and is handled as a document to be refused.
    fields >> file >> expected;
    plist::ReadResult result = plist::readFile((base + file).c_str());
    if (expected == "valid") {
      // Ends the whole test at the first document refused by mistake, because the next line needs
      // a document to read from.
      ASSERT_TRUE(result) << file << ": " << result.describe();
      // The recorded value is in a file named by adding .json to the full name, so x.plist goes
      // with x.plist.json. That file ends in a line break which toJson does not write, hence the
      // "\n".
      EXPECT_EQ(plist::toJson(result.document->root()) + "\n", fileBytes(base + file + ".json")) << file;
    } else {
      // Any word but "valid" in the manifest lands here. The reason for the refusal is not
      // compared, only that there is one.
      EXPECT_FALSE(result) << file;
    }
    ++checked;
  }
  // If the manifest cannot be opened, getline fails at once and the loop body does not run.
  // Without this check the test would then pass having read nothing.
  EXPECT_GT(checked, 100);
}

struct ConversionCase {
  const char* value;  // a property-list element
  // Values beyond 32 bits are held at the nearest limit and do not wrap: 4294967296 is 2 to the
  // power 32, whose low 32 bits are 0, yet 2147483647 is expected.
  std::int32_t intValue;
  // Not derived from intValue: the text YES is 0 as an integer and still true.
  bool boolValue;
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

// Both conversions are asked of the same root value, so each row also shows where the two
// disagree.
TEST_P(Conversion, IntegerAndBooleanValue) {
  const ConversionCase& c = GetParam();
  plist::ReadResult result = plist::readBytes(c.value);
  // The row's element is itself a document, as a root without a surrounding plist element is
  // accepted. A typing error in a row stops here.
  ASSERT_TRUE(result) << c.value;
  EXPECT_EQ(result.document->root().intValue(), c.intValue) << c.value;
  EXPECT_EQ(result.document->root().boolValue(), c.boolValue) << c.value;
}

// Texts are read as a number up to the first character that does not fit: "  -12abc" gives -12 and
// "abc" gives 0. A real loses its fraction, so 2.9 gives 2. Texts of zeros are false, while "
// -007" is true. Dates and dictionaries answer 0 and false. The lower limit is written as
// -2147483647 - 1 because 2147483648 does not fit an int, and the minus sign would apply to it
// only afterwards.
INSTANTIATE_TEST_SUITE_P(
    Values, Conversion,
    testing::Values(
        ConversionCase{"<integer>42</integer>", 42, true}, ConversionCase{"<integer>0</integer>", 0, false},
        ConversionCase{"<integer>-7</integer>", -7, true},
        ConversionCase{"<integer>4294967296</integer>", 2147483647, true},
        ConversionCase{"<integer>-4294967296</integer>", -2147483647 - 1, true},
        ConversionCase{"<integer>18446744073709551615</integer>", 2147483647, true},
        ConversionCase{"<real>2.9</real>", 2, true}, ConversionCase{"<real>0.0</real>", 0, false},
        ConversionCase{"<true/>", 1, true}, ConversionCase{"<false/>", 0, false},
        ConversionCase{"<string>  -12abc</string>", -12, true}, ConversionCase{"<string>+7</string>", 7, true},
        ConversionCase{"<string>abc</string>", 0, false}, ConversionCase{"<string></string>", 0, false},
        ConversionCase{"<string>99999999999</string>", 2147483647, true},
        ConversionCase{"<string>-99999999999</string>", -2147483647 - 1, true},
        ConversionCase{"<string>YES</string>", 0, true}, ConversionCase{"<string>true</string>", 0, true},
        ConversionCase{"<string> -007</string>", -7, true}, ConversionCase{"<string>000</string>", 0, false},
        ConversionCase{"<string>no</string>", 0, false}, ConversionCase{"<string>Fine</string>", 0, false},
        ConversionCase{"<date>2020-01-01T00:00:00Z</date>", 0, false}, ConversionCase{"<dict/>", 0, false}));

// A failed lookup gives such a value, and so lookups can be chained without a test after each
// step: a missing key followed by an index gives nothing again, not a crash.
TEST(Values, NothingAnswersEverything) {
  plist::Value nothing;
  EXPECT_TRUE(nothing.isNothing());
  EXPECT_EQ(nothing.intValue(), 0);
  EXPECT_FALSE(nothing.boolValue());
  EXPECT_EQ(nothing.count(), 0u);
  EXPECT_TRUE(nothing.objectForKey("a").isNothing());
  EXPECT_TRUE(nothing.objectAtIndex(0).isNothing());
  // An absent text differs from an empty one: text() gives no value here, whereas an empty string
  // element has a text of length 0.
  EXPECT_FALSE(nothing.text());
  // Equal iterators let a range loop over a value that is nothing run zero times.
  EXPECT_TRUE(nothing.begin() == nothing.end());
}

// The sample has a dictionary with an array inside, so that lookups of the wrong sort, a key in an
// array or an index in a dictionary, can be tried next to the right ones.
TEST(Values, CollectionsAnswerByKeyAndIndex) {
  plist::ReadResult result = plist::readBytes(
      "<dict><key>a</key><array><string>x</string><integer>2</integer></array><key>b</key><string>y</string></dict>");
  ASSERT_TRUE(result);
  plist::Value root = result.document->root();
  EXPECT_EQ(root.count(), 2u);
  // Keys are compared with regard to case: "A" does not find "a".
  EXPECT_TRUE(root.objectForKey("A").isNothing());
  EXPECT_TRUE(root.objectForKey("c").isNothing());
  // A dictionary does not answer to objectAtIndex, though it has entries in order; valueOfEntryAt
  // is the call for those.
  EXPECT_TRUE(root.objectAtIndex(0).isNothing());
  plist::Value array = root.objectForKey("a");
  EXPECT_EQ(array.count(), 2u);
  EXPECT_EQ(*array.objectAtIndex(0).text(), "x");
  EXPECT_EQ(array.objectAtIndex(1).intValue(), 2);
  // The array has two values, so 2 is the first index past its end. It gives nothing and needs no
  // check of count() beforehand.
  EXPECT_TRUE(array.objectAtIndex(2).isNothing());
  EXPECT_TRUE(array.objectForKey("a").isNothing());
  // Texts end in a NUL, so they can go to C functions as they are.
  EXPECT_EQ(root.objectForKey("b").text()->data()[1], '\0');
  std::string keys;
  // Iteration follows the order of the document, which the joined string makes visible in a single
  // comparison.
  for (auto [key, value] : root) keys += std::string(key) + ";";
  EXPECT_EQ(keys, "a;b;");
  // By the place an entry stands at, and the place of a value in its container.
  EXPECT_EQ(root.keyOfEntryAt(1), "b");
  EXPECT_EQ(*root.valueOfEntryAt(1).text(), "y");
  EXPECT_TRUE(root.valueOfEntryAt(2).isNothing());
  // The empty string is a legal key too, so this answer alone does not tell a place past the end
  // from an entry whose key is empty. The value at that place, or count(), does.
  EXPECT_EQ(root.keyOfEntryAt(2), "");
  // Entries belong to dictionaries. An array answers nothing here even at a place where it does
  // hold a value.
  EXPECT_TRUE(array.valueOfEntryAt(0).isNothing());
  // A value remembers the key it stands under, and the id it gives leads back to the same entry
  // without the key's text.
  EXPECT_EQ(root.objectForKeyId(root.objectForKey("b").keyId()).text(), "y");
  EXPECT_TRUE(root.objectForKeyId(0).isNothing());
  EXPECT_EQ(root.objectForKey("b").indexIn(root), 1u);
  EXPECT_EQ(array.objectAtIndex(1).indexIn(array), 1u);
  // Membership is direct: this value sits in the array and the array sits in root, but the value
  // has no place of its own in root.
  EXPECT_EQ(array.objectAtIndex(1).indexIn(root), std::nullopt);
  EXPECT_EQ(root.indexIn(root), std::nullopt);
  EXPECT_EQ(plist::Value().indexIn(root), std::nullopt);
  // The second document has the same key at the same place with an equal value, so a comparison by
  // content or by position would take one for the other.
  plist::ReadResult other =
      plist::readBytes("<dict><key>a</key><string>x</string><key>b</key><string>y</string></dict>");
  // In its own root this value would be at index 1. Asked about the root of another document, it
  // must give no index.
  EXPECT_EQ(other.document->root().objectForKey("b").indexIn(root), std::nullopt);
}

// A container of millions of values is copied into the document in slices;
// the values before it in its parent, and each of its own, stay as read.
TEST(Values, LargeContainersKeepEveryValue) {
  constexpr int kValues = 1000000;
  // The neighbours have negative numbers and the large array counts up from 0, so a value copied
  // to the wrong place cannot pass for the right one.
  std::string document = "<array><array><integer>-1</integer></array><integer>-2</integer><array>";
  for (int i = 0; i < kValues; ++i) document += "<integer>" + std::to_string(i) + "</integer>";
  // The joined text is a temporary that is gone after this statement, so the checks below may not
  // depend on the input bytes.
  plist::ReadResult result = plist::readBytes(document + "</array><integer>-3</integer></array>");
  ASSERT_TRUE(result) << result.describe();
  plist::Value root = result.document->root();
  ASSERT_EQ(root.count(), 4u);
  EXPECT_EQ(root.objectAtIndex(0).objectAtIndex(0).intValue(), -1);
  EXPECT_EQ(root.objectAtIndex(1).intValue(), -2);
  EXPECT_EQ(root.objectAtIndex(3).intValue(), -3);
  plist::Value large = root.objectAtIndex(2);
  // The loop below walks a million indexes, which is pointless when the count is already wrong.
  ASSERT_EQ(large.count(), static_cast<std::size_t>(kValues));
  int wrong = 0;
  // Each value equals its index, so the comparison needs no second table. Mismatches are added up
  // and reported once; an expectation per value could print a million failures.
  for (int i = 0; i < kValues; ++i) wrong += large.objectAtIndex(static_cast<std::size_t>(i)).intValue() != i;
  EXPECT_EQ(wrong, 0);
}

// A date keeps its instant, as seconds from 2001-01-01T00:00:00Z, whether it
// stands in an array or under a key, in the full form or a shorter one.
TEST(Values, DatesGiveTheirSeconds) {
  struct DateCase {
    const char* text;
    double seconds;
  };
  // Instants before 2001 are negative: 2000-02-29T23:59:59Z is 306 days and one second earlier,
  // -(306 * 86400 + 1) = -26438401. Parts left out take their first value, so 2040Z is the start
  // of that year: 39 * 365 + 9 leap days = 14244 days, or 1230681600 seconds.
  const DateCase cases[] = {
      {"2001-01-01T00:00:00Z", 0},
      {"2020-09-09T12:00:59Z", 621345659},
      {"2000-02-29T23:59:59Z", -26438401},
      {"1969-12-31T23:59:59Z", -978307201},
      {"1904-01-01T00:00:00Z", -3061152000.0},
      {"0001-01-01T00:00:00Z", -63113904000.0},
      {"9999-12-31T23:59:59Z", 252423993599.0},
      {"2024-02-29Z", 730857600},
      {"2040Z", 1230681600},
  };
  for (const DateCase& c : cases) {
    std::string date = std::string("<date>") + c.text + "</date>";
    plist::ReadResult inArray = plist::readBytes("<array>" + date + "</array>");
    plist::ReadResult inEntry = plist::readBytes("<dict><key>k</key>" + date + "</dict>");
    ASSERT_TRUE(inArray && inEntry) << c.text;
    // Comparing doubles for equality is exact here, since whole seconds of this size are well
    // below 2 to the power 53.
    EXPECT_EQ(inArray.document->root().objectAtIndex(0).date(), c.seconds) << c.text;
    EXPECT_EQ(inEntry.document->root().objectForKey("k").date(), c.seconds) << c.text;
  }
  // Values that are not dates answer 0.0, which is also the instant 2001-01-01T00:00:00Z, so the
  // number alone does not show that a date was there.
  EXPECT_EQ(plist::Value().date(), 0.0);
  // The text names the second day, so converting it would give 86400. Zero shows that a string is
  // not taken for a date, however much it looks like one.
  plist::ReadResult text = plist::readBytes("<string>2001-01-02T00:00:00Z</string>");
  ASSERT_TRUE(text);
  EXPECT_EQ(text.document->root().date(), 0.0);
}

// Keys written as decimal numbers, as a library keys its tracks, are found by
// number in a large document and by hash in a small one: both must give the
// same answers, and keys that only look alike stay apart.
TEST(Values, NumberedKeysAreKeysLikeAnyOther) {
  // 7 and 123456 are repeated, and the second 123456 comes after the padding. 07 has the same
  // number as 7 but is another key, and -1 is a key that starts with a sign.
  const std::string entries =
      "<key>7</key><integer>1</integer><key>07</key><integer>2</integer><key>0</key><integer>3</integer>"
      "<key>999999999</key><integer>4</integer><key>1000000000</key><integer>5</integer>"
      "<key>-1</key><integer>6</integer><key>7</key><integer>7</integer><key>123456</key><integer>8</integer>";
  // The second round adds 2 << 20 = 2097152 characters of text, which makes the document large
  // without changing its keys.
  for (std::size_t padding : {std::size_t{0}, std::size_t{2} << 20}) {
    std::string xml = "<dict>" + entries + "<key>pad</key><string>" + std::string(padding, 'x') +
                      "</string><key>123456</key><integer>9</integer></dict>";
    plist::ReadResult result = plist::readBytes(xml);
    ASSERT_TRUE(result) << result.describe();
    plist::Value root = result.document->root();
    std::string keys;
    for (auto [key, value] : root) keys += std::string(key) + "=" + std::to_string(value.intValue()) + ";";
    // 7 stands first with its last value, 7, and 123456 stays ahead of pad although its final
    // value, 9, was read after it. The padding text has no digits and so counts as 0.
    EXPECT_EQ(keys, "7=7;07=2;0=3;999999999=4;1000000000=5;-1=6;123456=9;pad=0;") << padding;
    for (const char* key : {"7", "07", "0", "999999999", "1000000000", "-1", "123456"}) {
      EXPECT_FALSE(root.objectForKey(key).isNothing()) << key << " " << padding;
    }
    // 007 and +7 have the numeric value of a key that is present, and 1234567 begins with one.
    // They are found by mistake if the number is compared in place of the text.
    for (const char* key : {"8", "007", "+7", "1234567"}) {
      EXPECT_TRUE(root.objectForKey(key).isNothing()) << key << " " << padding;
    }
  }
}

// Dictionary entries of the exporter's shape are read on a quicker path;
// every value, of any kind and in any form, must read as it does in an array,
// or fail for the same reason at the same place.
TEST(Reader, EntryValuesReadAsInArrays) {
  using namespace std::string_literals;
  // Entries with a NUL need the s suffix, or they would be cut short. Many forms differ from a
  // plain one in a single detail, such as a CR before the close tag, a space inside a tag or an
  // attribute, so that a shortcut which overlooks that detail gives a different outcome.
  const std::string values[] = {
      "<integer>7</integer>", "<integer>007</integer>", "<integer>0</integer>", "<integer>2147483648</integer>",
      "<integer>1234567890123456789</integer>", "<integer>12345678901234567890</integer>",
      "<integer>18446744073709551616</integer>", "<integer>-5</integer>", "<integer> 5 </integer>",
      "<integer>0x1F</integer>", "<integer></integer>", "<integer>12a</integer>", "<integer>1&#50;</integer>",
      "<integer>12<!-- -->3</integer>", "<integer/>", "<date>2016-01-21T14:23:06Z</date>",
      "<date>2016-02-29T00:00:00Z</date>", "<date>2015-02-29T00:00:00Z</date>", "<date>2016-01-21T24:23:06Z</date>",
      "<date>2016-01-21T14:23Z</date>", "<date>2016-01-21T14:23:06ZZ</date>", "<date>2016-01-21 14:23:06Z</date>",
      "<date>2016-01-21T14:23:0xZ</date>", "<date>2016-00-10T00:00:00Z</date>", "<date>2016-01-32T00:00:00Z</date>",
      "<date>2016-01-21T14:60:06Z</date>", "<date>2016-01-21T14:23:60Z</date>", "<date>-016-01-21T14:23:06Z</date>",
      "<date>1900-02-29T00:00:00Z</date>", "<date> 2016-01-21T14:23:06Z</date>", "<date>2016-01-21T14:23:06Z\r</date>",
      // Texts: line ends, references, markup inside, NUL, and close tags that are not.
      "<string>a\r/string></string>", "<string>a\r</string>", "<string>\r\n</string>", "<string>a\r\nb\rc\n</string>",
      "<string>a&amp;b</string>", "<string>&lt;&#38;&#x41;&#xD83C;&#xDFB5;</string>", "<string>&bogus;</string>",
      "<string>&amp</string>", "<string><![CDATA[x</string>y]]></string>", "<string>a<!-- </string> -->b</string>",
      "<string>a<?pi </string>?>b</string>", "<string>a\0b</string>"s, "<string>a<![CDATA[\0]]>b</string>"s,
      "<string>a<b/></string>", "<string>a</strin></string>", "<string>a</string ></string>", "<string>a</stringx>",
      "<string attr='1'>x</string>", "<string/>", "<string></string>", "<string >x</string>", "<string>x</string\n>",
      "<string>caf\xC3\xA9</string>",
      // Every other kind.
      "<real>1.5</real>", "<real> 2 </real>", "<real>x</real>", "<real>1\r</real>", "<real/>", "<true/>", "<false/>",
      "<true></true>", "<true>x</true>", "<false> </false>", "<true />", "<data>AA==</data>", "<data>A</data>",
      "<data>\r\n\tAAEC\r\n</data>", "<data/>", "<data>&#65;A==</data>", "<dict/>",
      "<dict><key>a</key><string>b</string></dict>", "<dict><key>a</key></dict>", "<array/>",
      "<array><integer>1</integer><string>s</string></array>", "<plist/>", "<unknown/>", "<strin>x</strin>", "text"};
  for (const std::string& value : values) {
    value_forms::Outcomes outcomes = value_forms::readBothWays(value);
    // The two readings are compared with each other and not with a recorded result, so a mistake
    // common to both would not show here. The tables above hold the expected values.
    EXPECT_EQ(outcomes.inEntry, outcomes.inArray) << value;
  }
  // The text that once read as closed at its CR.
  EXPECT_EQ(value_forms::readBothWays("<string>a\r/string></string>").inEntry, "\"a\\n/string>\"");
}

}  // namespace
