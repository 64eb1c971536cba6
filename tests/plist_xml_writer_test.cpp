// The XML writer: the player's layout, every kind read back the same by this
// project's reader, texts escaped, and memory bounded inside one value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "bplist_maker.h"
#include "library_files.h"
#include "plist/plist_reader.h"
#include "plist/plist_xml_writer.h"
#include "plist_compare.h"
#include "plist_fixture.h"
#include "test_files.h"
#include "text_sinks.h"

namespace {

// The document of `value` as the writer writes it.
std::string documentOf(plist::Value value) {
  // The sink is declared before the writer, so it is destroyed after it; the writer puts its
  // output there for as long as it lives.
  CollectingSink sink;
  plist::XmlWriter writer(sink);
  // The order is fixed: the prolog and the opening plist tag first, then one value, then the
  // closing tag. The text is taken after endDocument, when the document is complete.
  writer.beginDocument();
  writer.value(value);
  writer.endDocument();
  return sink.text();
}

// What beginDocument writes, up to and including the opening plist tag. The tests that compare
// whole documents put it before their own expected text, so a change to the prolog is made here
// alone.
constexpr std::string_view kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

// What the reader reads from what the writer wrote of `original`, or a
// failure that says where they differ.
::testing::AssertionResult readsBackTheSame(plist::Value original) {
  std::string written = documentOf(original);
  plist::ReadResult read = plist::readBytes(written);
  // A document the reader refuses is reported with its place and the full text, as the place is of
  // little use without the text it points into.
  if (!read) return ::testing::AssertionFailure() << read.describe() << " in\n" << written;
  // firstDifference gives an empty string when the two values agree, and otherwise words that say
  // where they part.
  std::string difference = firstDifference(original, read.document->root());
  if (!difference.empty()) return ::testing::AssertionFailure() << difference << " in\n" << written;
  return ::testing::AssertionSuccess();
}

// The value is returned together with the document it belongs to. A bare Value would be left
// without its document once read goes out of scope.
plist::SharedValue readBinary(const bplist::File& file) {
  plist::ReadResult read = plist::readBytes(file.bytes());
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in a
  // function that has one to return. The empty result below takes over the early exit.
  EXPECT_TRUE(read) << read.describe();
  if (!read) return {};
  return {read.document, read.document->root()};
}

// Gives a date object for a binary file: one marker byte, then the eight bytes of the double,
// highest byte first.
std::string binaryDate(double seconds) {
  std::uint64_t bits;
  // Copies the bit pattern. A cast would convert the number instead: 1.0 would become 1 and not
  // 0x3FF0000000000000.
  std::memcpy(&bits, &seconds, sizeof bits);
  return '\x33' + bplist::bigEndian(bits, 8);
}

TEST(XmlWriter, LaysOutADocumentAsThePlayerDoes) {
  // Numbers, booleans and strings share the line of their key. Dictionaries, arrays and data begin
  // on a line of their own at the key's indentation, and empty containers still take two lines.
  plist::SharedValue root = readValue(
      "<dict><key>Major Version</key><integer>1</integer>"
      "<key>Show</key><true/>"
      "<key>Tracks</key><dict><key>7</key><dict><key>Track ID</key><integer>7</integer>"
      "<key>Name</key><string>A &amp; B</string></dict></dict>"
      "<key>Playlists</key><array><dict><key>Smart Info</key>"
      "<data>AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7</data>"
      "<key>Playlist Items</key><array/><key>Empty</key><dict/>"
      "<key>Artwork</key><array><data>AAEC</data></array></dict></array></dict>");
  // The data is 60 bytes. Its first line holds 72 base64 digits, which is 54 bytes, and the
  // remaining 6 bytes make the 8 digits of the second. The lines have the indentation of the data
  // tags themselves. The ampersand comes out as a numeric reference, although the input had it by
  // name.
  std::string expected = std::string(kProlog) +
                         "<dict>\n"
                         "\t<key>Major Version</key><integer>1</integer>\n"
                         "\t<key>Show</key><true/>\n"
                         "\t<key>Tracks</key>\n"
                         "\t<dict>\n"
                         "\t\t<key>7</key>\n"
                         "\t\t<dict>\n"
                         "\t\t\t<key>Track ID</key><integer>7</integer>\n"
                         "\t\t\t<key>Name</key><string>A &#38; B</string>\n"
                         "\t\t</dict>\n"
                         "\t</dict>\n"
                         "\t<key>Playlists</key>\n"
                         "\t<array>\n"
                         "\t\t<dict>\n"
                         "\t\t\t<key>Smart Info</key>\n"
                         "\t\t\t<data>\n"
                         "\t\t\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1\n"
                         "\t\t\tNjc4OTo7\n"
                         "\t\t\t</data>\n"
                         "\t\t\t<key>Playlist Items</key>\n"
                         "\t\t\t<array>\n"
                         "\t\t\t</array>\n"
                         "\t\t\t<key>Empty</key>\n"
                         "\t\t\t<dict>\n"
                         "\t\t\t</dict>\n"
                         "\t\t\t<key>Artwork</key>\n"
                         "\t\t\t<array>\n"
                         "\t\t\t\t<data>\n"
                         "\t\t\t\tAAEC\n"
                         "\t\t\t\t</data>\n"
                         "\t\t\t</array>\n"
                         "\t\t</dict>\n"
                         "\t</array>\n"
                         "</dict>\n"
                         "</plist>\n";
  EXPECT_EQ(documentOf(root.value), expected);
}

TEST(XmlWriter, WritesEveryKindBackExactly) {
  // Most rows sit at a limit: both ends of the signed 64-bit range and the top of the unsigned
  // one, the largest and the smallest positive double, negative zero, the first and last dates
  // with four-digit years. The longer data row is 54 bytes, exactly one full line of 72 digits,
  // where a writer could add an empty line by mistake. The text with &#13; holds a CR that has to
  // be written as a reference again, since a raw one would be read back as a line feed.
  const char* cases[] = {
      "<integer>0</integer>",
      "<integer>-9223372036854775808</integer>",
      "<integer>9223372036854775807</integer>",
      "<integer>18446744073709551615</integer>",
      "<real>0.1</real>",
      "<real>-0</real>",
      "<real>1.7976931348623157e308</real>",
      "<real>4.9406564584124654e-324</real>",
      "<real>123456789012345678</real>",
      "<real>nan</real>",
      "<real>inf</real>",
      "<real>-inf</real>",
      "<true/>",
      "<false/>",
      "<date>0001-01-01T00:00:00Z</date>",
      "<date>2017-03-27T20:16:14Z</date>",
      "<date>9999-12-31T23:59:59Z</date>",
      "<data></data>",
      "<data>AA==</data>",
      "<data>AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1</data>",
      "<string></string>",
      "<string>Sigur Rós — ágætis byrjun 🎵</string>",
      "<string>  spaces kept  \n\ta line\r\nand CR &#13; alone</string>",
      "<array><array><array/></array><dict/><string>x</string></array>",
      ("<dict><key></key><string>empty key</string><key>&lt;&amp;&gt;</key><integer>1</integer>"
       "<key>d</key><dict><key>e</key><array><date>2001-01-01T00:00:00Z</date></array></dict></dict>"),
  };
  for (const char* xml : cases) {
    plist::SharedValue value = readValue(xml);
    // Not fatal, so a failing kind does not keep the later ones from being tried.
    EXPECT_TRUE(readsBackTheSame(value.value)) << xml;
  }

  // Kinds only a binary file holds: a date with a fraction of a second, and
  // texts that arrived as UTF-16.
  plist::SharedValue binary =
      readBinary(bplist::File{{bplist::array({1, 2, 3}), binaryDate(-0.25), binaryDate(512345678.999),
                               bplist::utf16(u"\u65e5\u672c\u8a9e \U0001F3B5")},
                              0});
  EXPECT_TRUE(readsBackTheSame(binary.value));
  // -0.25 is a quarter of a second before 2001, 23:59:59.75, and is written as second 59. The
  // fraction is cut towards the past; cutting towards zero would give 2001-01-01T00:00:00Z. The
  // written form has no fraction, so the comparison above has to accept the date without it.
  EXPECT_NE(documentOf(binary.value).find("<date>2000-12-31T23:59:59Z</date>"), std::string::npos);
}

TEST(XmlWriter, EscapesTextsAndReplacesWhatXmlCannotCarry) {
  // A byte that cannot be part of a character is replaced singly: the cut E2 82 gives two
  // replacements and F4 90 80 80 gives four. A surrogate in its complete three-byte form gives
  // one. CR, & and the angle brackets become references and do not count as replaced. The text
  // with the NUL states its length, 5, because it would end after "nul" otherwise.
  const struct {
    std::string_view text;
    std::string_view written;
    bool replaced;
  } cases[] = {
      {"plain", "plain", false},
      {"Simon & Garfunkel <live> a>b", "Simon &#38; Garfunkel &#60;live&#62; a&#62;b", false},
      {"line\r\nend\rcr", "line&#13;\nend&#13;cr", false},
      {"tab\tand\nlf", "tab\tand\nlf", false},
      {"caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x8E\xB5 \x7F \xC2\x85",
       "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x8E\xB5 \x7F \xC2\x85", false},
      {std::string_view("nul\0!", 5), "nul\xEF\xBF\xBD!", true},
      {"bell\x07 esc\x1B", "bell\xEF\xBF\xBD esc\xEF\xBF\xBD", true},
      {"lone \xED\xA0\x80 surrogate", "lone \xEF\xBF\xBD surrogate", true},
      {"\xEF\xBF\xBE and \xEF\xBF\xBF", "\xEF\xBF\xBD and \xEF\xBF\xBD", true},
      {"latin-1 \xE9t\xE9", "latin-1 \xEF\xBF\xBDt\xEF\xBF\xBD", true},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD", true},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD", true},
      {"past U+10FFFF \xF4\x90\x80\x80", "past U+10FFFF \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
  };
  for (const auto& c : cases) {
    // A fresh sink and writer for each case, so that neither a flag nor a key seen earlier can
    // affect the next one.
    CollectingSink sink;
    plist::XmlWriter writer(sink);
    writer.beginDocument();
    writer.beginDictionary();
    // The same text is used as key and as value, so both have to be escaped in the same way.
    writer.key(c.text);
    writer.text(c.text);
    writer.end();
    // The question is asked twice on purpose: the first call gives the answer and resets it, and
    // the second must find nothing.
    EXPECT_EQ(writer.replacedCharacters(), c.replaced) << c.text;
    EXPECT_FALSE(writer.replacedCharacters()) << "cleared by the call";
    writer.endDocument();
    const std::string& out = sink.text();
    std::string key = "<key>" + std::string(c.written) + "</key>";
    std::string text = "<string>" + std::string(c.written) + "</string>";
    // Searching for the key and the string joined together also checks that nothing stands between
    // them on the line.
    EXPECT_NE(out.find(key + text), std::string::npos) << out;

    plist::ReadResult read = plist::readBytes(out);
    ASSERT_TRUE(read) << read.describe() << " in " << out;
    plist::Value root = read.document->root();
    // Guards the dereference of begin() below, which needs an entry to be there.
    ASSERT_EQ(root.count(), 1u) << out;
    plist::Value::Entry entry = *root.begin();
    // References are undone by the reader, so a text without replacements returns as it was given.
    // A replaced character is lost, and in those cases the written form holds no references, so it
    // is also what the reader returns.
    std::string expected = c.replaced ? std::string(c.written) : std::string(c.text);
    EXPECT_EQ(entry.key, expected);
    // value_or turns a missing text into a plain mismatch, where dereferencing it would be
    // undefined.
    EXPECT_EQ(entry.value.text().value_or("(none)"), expected);
  }
}

// Each ASCII byte at each place of the words a text is scanned by.
TEST(XmlWriter, EscapesEveryAsciiByteWhereverItStands) {
  for (int c = 0; c < 0x80; ++c) {
    // An empty view means that the byte is written as it is. Tab and line feed are the control
    // characters below 0x20 that stay, and 0x7F stays as well.
    std::string_view written = c == '&'                             ? "&#38;"
                               : c == '<'                           ? "&#60;"
                               : c == '>'                           ? "&#62;"
                               : c == '\r'                          ? "&#13;"
                               : c < 0x20 && c != '\t' && c != '\n' ? "\xEF\xBF\xBD"
                                                                    : std::string_view();
    // Nineteen places are two runs of eight bytes and three more, so the byte is also tried in a
    // rest shorter than eight.
    for (std::size_t place = 0; place < 19; ++place) {
      std::string text = "abcdefghijklmnopqrs";
      text[place] = static_cast<char>(c);
      std::string expected = text;
      // One byte is exchanged for its written form and its neighbours stay: & at place 2 gives
      // "ab&#38;defghijklmnopqrs".
      if (!written.empty()) expected.replace(place, 1, written);
      CollectingSink sink;
      plist::XmlWriter writer(sink);
      // Without beginDocument there is no prolog, so the whole output can be compared directly.
      writer.beginArray();
      writer.text(text);
      writer.end();
      // Stops at the first mismatch, since one fault could otherwise be reported for up to 128 *
      // 19 = 2432 combinations.
      ASSERT_EQ(sink.text(), "<array>\n\t<string>" + expected + "</string>\n</array>\n") << c << " at " << place;
    }
  }
}

// A key that entries repeat is escaped once, and still tells each entry
// that it held a character XML cannot carry.
TEST(XmlWriter, SaysOfEveryEntryThatItsRepeatedKeyWasReplaced) {
  // The key with the control character is in the first and third dictionaries and missing from the
  // second. A writer that keeps the escaped key but forgets its flag would answer false for the
  // third.
  plist::SharedValue entries = readValue(
      "<array><dict><key>a&#1;</key><true/><key>b</key><true/></dict>"
      "<dict><key>b</key><true/></dict><dict><key>a&#1;</key><false/></dict></array>");
  CollectingSink sink;
  plist::XmlWriter writer(sink);
  writer.beginDocument();
  writer.beginArray();
  std::vector<bool> replaced;
  for (const plist::Value::Entry& entry : entries.value) {
    writer.value(entry.value);
    // Asking clears the flag, and so each answer covers just the entry written before it. Asked
    // once at the end, it could not tell which entries were affected.
    replaced.push_back(writer.replacedCharacters());
  }
  writer.end();
  writer.endDocument();
  EXPECT_EQ(replaced, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(sink.text(),
            std::string(kProlog) +
                "<array>\n\t<dict>\n\t\t<key>a\xEF\xBF\xBD</key><true/>\n\t\t<key>b</key><true/>\n\t</dict>\n"
                "\t<dict>\n\t\t<key>b</key><true/>\n\t</dict>\n"
                "\t<dict>\n\t\t<key>a\xEF\xBF\xBD</key><false/>\n\t</dict>\n</array>\n</plist>\n");
}

// Objects are numbered from 0 in the order listed. The dictionary is 0, with keys 1 to 4 and
// values 5 to 8, and value 8 is the array of 9 and 10.
TEST(XmlWriter, LeavesOutADateWithoutAnXmlFormWithItsKey) {
  // {"far": date 1e300, "nan": date NaN, "kept": 1, "list": [date -inf, 2]}
  plist::SharedValue root = readBinary(
      bplist::File{{bplist::dict({1, 2, 3, 4}, {5, 6, 7, 8}), bplist::ascii("far"), bplist::ascii("nan"),
                    bplist::ascii("kept"), bplist::ascii("list"), binaryDate(1e300), binaryDate(std::nan("")),
                    bplist::integer(1), bplist::array({9, 10}), binaryDate(-INFINITY), bplist::integer(2)},
                   0});
  CollectingSink sink;
  plist::XmlWriter writer(sink);
  writer.beginDocument();
  writer.value(root.value);
  writer.endDocument();
  // Asking clears this flag too, so the second call must answer false.
  EXPECT_TRUE(writer.droppedDates());
  EXPECT_FALSE(writer.droppedDates());
  // far and nan are gone together with their keys, since a key without a value would make the
  // document unreadable. In the array the date is left out and the 2 moves up; the list itself
  // stays.
  EXPECT_EQ(sink.text(), std::string(kProlog) +
                             "<dict>\n\t<key>kept</key><integer>1</integer>\n\t<key>list</key>\n\t<array>\n"
                             "\t\t<integer>2</integer>\n\t</array>\n</dict>\n</plist>\n");
}

// A line is made in the sink's block whole, unless its key or indentation
// alone would not fit there.
TEST(XmlWriter, WritesLinesLongerThanTheBlock) {
  // Small on purpose: the key of 3000 characters is longer than the block, and so is the
  // indentation of 1501 tabs in the deep round.
  constexpr std::size_t kBlock = 1024;
  std::string longKey(3000, 'k');
  // Puts a reference in the part of the key that has to be split, and shifts the rest of the
  // written key by four characters.
  longKey[100] = '&';
  constexpr std::size_t kDepth = 1500;
  for (bool deep : {false, true}) {
    CollectingSink sink(kBlock);
    plist::XmlWriter writer(sink);
    writer.beginDocument();
    writer.beginDictionary();
    // The loop runs in the deep round alone. The loop further down has the same condition, so
    // every dictionary opened here is ended there.
    for (std::size_t level = 0; deep && level < kDepth; ++level) {
      writer.key("d");
      writer.beginDictionary();
    }
    writer.key(longKey);
    writer.value(plist::Value());  // nothing: its key is dropped
    // The same key follows at once, this time with a value. Had the dropped one left its markup
    // behind, the reader at the end would refuse the document for a key without a value.
    writer.key(longKey, 7);
    writer.text("v & w");
    writer.key("n");
    writer.value(readValue("<integer>-42</integer>").value);
    for (std::size_t level = 0; deep && level < kDepth; ++level) writer.end();
    writer.end();
    writer.endDocument();
    EXPECT_LE(sink.largestPiece(), kBlock);
    const std::string& out = sink.text();
    // One tab for the outer dictionary and one for each nested one: 1 + 1500 in the deep round.
    std::string tabs(deep ? kDepth + 1 : 1, '\t');
    std::string markup = "<key>" + longKey.substr(0, 100) + "&#38;" + longKey.substr(101) + "</key>";
    EXPECT_NE(
        out.find("\n" + tabs + markup + "<string>v &#38; w</string>\n" + tabs + "<key>n</key><integer>-42</integer>\n"),
        std::string::npos)
        << deep;
    plist::ReadResult read = plist::readBytes(out);
    ASSERT_TRUE(read) << read.describe();
  }
}

TEST(XmlWriter, PassesLongValuesThroughTheSinkInPieces) {
  constexpr std::size_t kBlock = 4096;
  // References and characters of two and four bytes, which the pieces a
  // text is escaped in cut at every place.
  std::string longText;
  while (longText.size() < (1 << 20)) longText += "x&\xC3\xA9\xF0\x9F\x8E\xB5yz";
  // Far more than a block: 300000 bytes become 400000 base64 digits, not counting line breaks and
  // indentation.
  std::string longData(300000, '\x5A');
  for (std::string_view what : {std::string_view("text"), std::string_view("data")}) {
    CollectingSink sink(kBlock);
    plist::XmlWriter writer(sink);
    writer.beginDocument();
    writer.beginArray();
    if (what == "text") {
      writer.text(longText);
    } else {
      // The data comes from a binary file whose single object is the data itself, so its root can
      // be handed to writer.value. It is written inside this branch, while read still holds the
      // document.
      plist::ReadResult read =
          plist::readBytes(bplist::File{{bplist::marker(0x4, longData.size()) + longData}}.bytes());
      ASSERT_TRUE(read);
      writer.value(read.document->root());
    }
    writer.end();
    writer.endDocument();
    // Shows that memory stays bounded: no piece handed on is larger than the block, although the
    // value is many times that size.
    EXPECT_LE(sink.largestPiece(), kBlock) << what;
    plist::ReadResult read = plist::readBytes(sink.text());
    ASSERT_TRUE(read) << read.describe();
    plist::Value element = read.document->root().objectAtIndex(0);
    if (what == "text")
      EXPECT_EQ(element.text().value_or(""), longText);
    else
      EXPECT_EQ(element.data(), longData);
  }
}

// Every library this project has at hand, in both file forms: written whole
// and read back, every value the same.
TEST(XmlWriter, WritesWholeLibrariesBack) {
  // Without a minimum, missing test data would leave little or nothing to loop over and the test
  // would still pass.
  ASSERT_GE(realExportFiles().size(), 3u);
  std::vector<std::string> files = everyLibraryFile();
  for (const std::string& file : files) {
    plist::ReadResult read = plist::readFile(file.c_str());
    // Ends the test at the first file that cannot be read, naming it, as the root is needed on the
    // next line.
    ASSERT_TRUE(read) << file << ": " << read.describe();
    EXPECT_TRUE(readsBackTheSame(read.document->root())) << file;
  }
}

// The files the player wrote itself come out byte for byte as they went in.
TEST(XmlWriter, WritesThePlayersOwnFilesAsItDoes) {
  std::vector<std::string> files = {std::string(EXAMPLES_DIR) + "/home/Music/iTunes/iTunes Music Library.xml",
                                    dataPath("real-libraries/plistjs-itunes-9.0.3-small.xml"),
                                    dataPath("real-libraries/lastfm-itunes-11.1.3.xml"),
                                    dataPath("real-libraries/tracklist-music-1.0.6.xml")};
  // This directory may be absent on a machine. Its file is then left out, while the files listed
  // above are required.
  if (std::filesystem::is_directory(SHARED_TESTDATA_DIR)) {
    files.push_back(sharedPath("real-libraries/playlister-itunes-12.9.5.xml"));
  }
  for (const std::string& file : files) {
    plist::ReadResult read = plist::readFile(file.c_str());
    ASSERT_TRUE(read) << file << ": " << read.describe();
    // Compared with == inside EXPECT_TRUE, so that a failure names the file and does not print two
    // whole libraries.
    EXPECT_TRUE(documentOf(read.document->root()) == fileBytes(file)) << file;
  }
}

}  // namespace
