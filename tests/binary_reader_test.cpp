/*
 * Feeds binary property lists to plist::readBytes and plist::readFile and checks the JSON dump of
 * the document, or the exact ReadError of a refusal. Most inputs are built in memory: a
 * bplist::File takes the encoded objects, which refer to one another by index from 0, then
 * optionally the top object's index, the offset size and the reference size, and bytes() turns it
 * into a file. The reference size passed to dict() and array() has to match the one given to File.
 * Damaged inputs either hold bad objects or are a good file patched afterwards. The last tests
 * read files from disk and compare them with a known outcome or with an XML file of the same
 * content.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "plist/plist_reader.h"
#include "tests/bplist_maker.h"
#include "tests/test_files.h"

namespace {

using bplist::array;
using bplist::ascii;
using bplist::dict;
using bplist::File;

std::string readDump(const std::string& bytes) { return dumped(plist::readBytes(bytes)); }

struct Valid {
  const char* name;
  // Built from nested braces: the inner list is the objects, and object 0 is the top one unless an
  // index follows the list, as in the scalar root case, where index 1 picks the "\x09" and skips
  // the integer.
  File file;
  std::string json;
};

TEST(BinaryReader, ReadsEveryObjectKind) {
  // Fillers for wide integers. Integers of 1, 2 and 4 bytes read as unsigned and those of 8 bytes
  // as signed, so four FF bytes give 4294967295 and eight give -1. In the 16-byte form zero8 + ff8
  // is 2^64 - 1, and ff8 + 80 + zero7 is -2^63, the two ends of the accepted range.
  const std::string ff8(8, '\xFF'), zero8(8, '\0'), zero7(7, '\0');
  // Literals that contain \x00 carry an explicit length, since a std::string made from a plain
  // literal stops at the first NUL. "\x43" and "abc" are separate literals because a, b and c are
  // hex digits and would otherwise be taken into the escape.
  const Valid cases[] = {
      {"booleans", {{array({1, 2}), "\x09", "\x08"}}, "[true,false]"},
      {"integers of every width",
       {{array({1, 2, 3, 4, 5, 6}), std::string("\x10\x05"), std::string("\x11\x01\x00", 3), "\x12\xFF\xFF\xFF\xFF",
         "\x13" + ff8, "\x14" + zero8 + ff8, "\x14" + ff8 + "\x80" + zero7}},
       "[5,256,4294967295,-1,18446744073709551615,-9223372036854775808]"},
      {"reals of 4 and 8 bytes",
       {{array({1, 2}), std::string("\x22\x3F\xC0\x00\x00", 5),
         std::string("\x23\x40\x09\x21\xFB\x54\x44\x2D\x18", 9)}},
       R"([{"real":"1.5"},{"real":"3.1415926535897931"}])"},
      {"date", {{"\x33" + zero8}}, R"({"date":null})"},
      {"data",
       {{"\x43"
         "abc"}},
       R"({"data":"YWJj"})"},
      {"UTF-16 text with a surrogate pair and lone surrogates",
       {{bplist::utf16({u'\u00e9', 0xD83D, 0xDE00, 0xD800, u'x', 0xDC00, 0xD801})}},
       "\"\u00e9\U0001F600\uFFFDx\uFFFD\uFFFD\""},
      // JSON writes the byte that is no UTF-8 as U+FFFD.
      {"ASCII text keeps other bytes", {{ascii("caf\xE9")}}, "\"caf\uFFFD\""},
      {"text with a long count", {{ascii("twenty characters!!!")}}, "\"twenty characters!!!\""},
      {"UIDs become CF$UID dictionaries",
       {{array({1, 2}), std::string("\x80\x05"), std::string("\x83\x00\x01\x00\x00", 5)}},
       R"([{"CF$UID":5},{"CF$UID":65536}])"},
      {"a set reads as an array", {{"\xC2\x01\x02", "\x09", ascii("s")}}, R"([true,"s"])"},
      {"shared objects", {{array({1, 1, 2, 2}), ascii("s"), "\x41z"}}, R"(["s","s",{"data":"eg=="},{"data":"eg=="}])"},
      {"UTF-16 keys",
       {{dict({1, 2}, {3, 3}), bplist::utf16(u"\u043a\u043b\u044e\u0447"), ascii("k"), "\x08"}},
       "{\"\u043a\u043b\u044e\u0447\":false,\"k\":false}"},
      {"wide offsets and references",
       {{dict({1}, {2}, 2), ascii("key"), array({3, 3}, 2), "\x10\x07"}, 0, 2, 2},
       R"({"key":[7,7]})"},
      {"the root may be a scalar", {{"\x10\x2A", "\x09"}, 1}, "true"},
  };
  for (const Valid& c : cases) EXPECT_EQ(readDump(c.file.bytes()), c.json) << c.name;
}

// A binary date is any double; each keeps its exact bits.
TEST(BinaryReader, DatesKeepTheirSeconds) {
  // Includes values that ordinary comparison or a detour through calendar fields would lose:
  // negative zero, a fraction, both infinities, NaN and magnitudes far outside any calendar.
  const double seconds[] = {0.0,
                            -0.0,
                            621345659.0,
                            -978307201.0,
                            0.5,
                            -3061152000.0,
                            1e300,
                            -1e-300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double value : seconds) {
    std::string date(1, '\x33');
    // The payload is the double's bit pattern, high byte first, so the bits go through an integer
    // instead of being copied in the machine's byte order.
    date += bplist::bigEndian(std::bit_cast<std::uint64_t>(value), 8);
    plist::ReadResult result = plist::readBytes(File{{array({1}), date}}.bytes());
    // Stops the test on a failed read, because the next line goes through result.document.
    ASSERT_TRUE(result) << value;
    double read = result.document->root().objectAtIndex(0).date();
    // Compares bits, not numbers: NaN is unequal to itself, and -0.0 == 0.0 would hide a lost
    // sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(value)) << value;
  }
}

TEST(BinaryReader, GivesTheValuesTheXmlFormGives) {
  // A repeated key keeps its first place and takes its last value.
  File repeated{{dict({1, 2, 1}, {3, 4, 5}), ascii("a"), ascii("b"), "\x10\x01", "\x10\x02", "\x10\x03"}};
  // readBytes tells the two formats apart by itself, so the XML text goes through the same call.
  // In both forms "a" gets 1 and then 3, and "b" gets 2, so the dump must list a as 3 ahead of b
  // as 2.
  auto xml = plist::readBytes(
      "<plist><dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
      "<key>a</key><integer>3</integer></dict></plist>");
  EXPECT_EQ(readDump(repeated.bytes()), dumped(xml));
}

// Holds finished bytes instead of a File, since several cases alter the trailer or the offset
// table after the file has been laid out.
struct Invalid {
  const char* name;
  std::string bytes;
  plist::ReadError error;
};

// One object after the header: where a crafted offset table starts.
std::uint64_t tableOffsetOf(const std::string& file) {
  std::uint64_t offset = 0;
  // The last 8 bytes of the trailer give the table's position, high byte first; i counts back from
  // the end of the file. The cast matters where char is signed: a byte such as 0x80 would be
  // sign-extended and set all the higher bits of the result.
  for (int i = 8; i > 0; --i) offset = offset << 8 | static_cast<unsigned char>(file[file.size() - i]);
  return offset;
}

// Replaces the first byte of the offset table, which belongs to object 0. That is the whole entry
// only while offsets are one byte wide, as they are in the file the cases below pass in.
std::string withOffset(std::string file, unsigned char offset) {
  file[tableOffsetOf(file)] = static_cast<char>(offset);
  return file;
}

TEST(BinaryReader, RefusesDamagedFiles) {
  using plist::ReadError;
  using namespace bplist;
  // Laid out as 8 header bytes, 2 for the array, 1 for the boolean, the table at 11 with two
  // one-byte entries, and the 32-byte trailer from 13 to 45. So top object 2 is one past the last
  // index, and a table offset of size - 30 = 15 falls inside the trailer.
  const std::string ok = File{{array({1}), "\x09"}}.bytes();
  // 2^63 - 1 as an 8-byte payload. After "\x13" it serves as a long count that no file could
  // satisfy.
  const std::string huge8 = "\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
  // A count that asks for more than the file has is CountOutOfRange, while a fixed-size payload or
  // a count that is cut off is ObjectOverrun. The 16-byte integers miss the range by one: high
  // half 1 with low half 0 is 2^64, and high half all ones with low half 7F FF... is -2^63 - 1. A
  // dictionary that is its own key must give NonTextKey, not ContainerCycle, so the kind of a key
  // is judged before cycles are.
  const Invalid cases[] = {
      {"shorter than a trailer", "bplist00" + std::string(31, '\0'), ReadError::BinaryTooShort},
      {"another version", "bplist15" + ok.substr(8), ReadError::UnsupportedBinaryVersion},
      {"offset size 0", withTrailer(ok, kOffsetSize, 0), ReadError::BadOffsetSize},
      {"offset size 9", withTrailer(ok, kOffsetSize, 9), ReadError::BadOffsetSize},
      {"reference size 0", withTrailer(ok, kRefSize, 0), ReadError::BadReferenceSize},
      {"reference size 9", withTrailer(ok, kRefSize, 9), ReadError::BadReferenceSize},
      {"no objects", withTrailer(ok, kObjectCount, 0), ReadError::MalformedTrailer},
      {"top object out of range", withTrailer(ok, kTopObject, 2), ReadError::MalformedTrailer},
      {"offset table in the header", withTrailer(ok, kTableOffset, 8), ReadError::MalformedTrailer},
      {"offset table in the trailer", withTrailer(ok, kTableOffset, ok.size() - 30), ReadError::MalformedTrailer},
      {"forged object count", withTrailer(ok, kObjectCount, std::uint64_t{1} << 62), ReadError::MalformedTrailer},
      {"offset into the offset table", withOffset(ok, static_cast<unsigned char>(tableOffsetOf(ok))),
       ReadError::OffsetOutOfRange},
      {"offset into the header", withOffset(ok, 3), ReadError::OffsetOutOfRange},
      {"array reference out of range", File{{array({2}), "\x09"}}.bytes(), ReadError::ReferenceOutOfRange},
      {"key reference out of range", File{{dict({7}, {1}), "\x09"}}.bytes(), ReadError::ReferenceOutOfRange},
      {"value reference out of range", File{{dict({1}, {7}), ascii("k")}}.bytes(), ReadError::ReferenceOutOfRange},
      {"forged text count", File{{"\x5F\x13" + huge8}}.bytes(), ReadError::CountOutOfRange},
      {"forged array count", File{{"\xAF\x13" + huge8}}.bytes(), ReadError::CountOutOfRange},
      {"forged dictionary count", File{{std::string("\xDF\x12\x40\x00\x00\x00", 6)}}.bytes(),
       ReadError::CountOutOfRange},
      {"data one byte short",
       File{{"\x45"
             "abcd"}}
           .bytes(),
       ReadError::CountOutOfRange},
      {"UTF-16 text one unit short", File{{std::string("\x62\x00\x41", 3)}}.bytes(), ReadError::CountOutOfRange},
      {"count that is a real", File{{std::string("\x5F\x22\x00\x00\x00\x00", 6)}}.bytes(), ReadError::MalformedCount},
      {"count of 16 bytes", File{{"\x5F\x14" + std::string(16, '\0')}}.bytes(), ReadError::MalformedCount},
      {"count missing", File{{"\x5F"}}.bytes(), ReadError::ObjectOverrun},
      {"integer cut short", File{{std::string("\x13\x00\x00", 3)}}.bytes(), ReadError::ObjectOverrun},
      {"date cut short", File{{std::string("\x33\x00\x00\x00\x00", 5)}}.bytes(), ReadError::ObjectOverrun},
      {"UID cut short", File{{std::string("\x83\x00", 2)}}.bytes(), ReadError::ObjectOverrun},
      {"null", File{{std::string(1, '\0')}}.bytes(), ReadError::UnknownObject},
      {"fill", File{{"\x0F"}}.bytes(), ReadError::UnknownObject},
      {"UTF-8 text marker",
       File{{"\x71"
             "a"}}
           .bytes(),
       ReadError::UnknownObject},
      {"real of 2 bytes", File{{std::string("\x21\x00\x00", 3)}}.bytes(), ReadError::UnknownObject},
      {"integer of 32 bytes", File{{"\x15" + std::string(32, '\0')}}.bytes(), ReadError::UnknownObject},
      {"UID of 10 bytes", File{{"\x89" + std::string(10, '\0')}}.bytes(), ReadError::UnknownObject},
      {"date marker with another size", File{{"\x34" + std::string(16, '\0')}}.bytes(), ReadError::UnknownObject},
      {"ordered set", File{{std::string("\xB1\x00", 2)}}.bytes(), ReadError::UnknownObject},
      {"reserved kinds", File{{array({1, 2}), "\x09", "\xE0"}}.bytes(), ReadError::UnknownObject},
      {"16-byte integer out of range", File{{"\x14" + std::string(7, '\0') + "\x01" + std::string(8, '\0')}}.bytes(),
       ReadError::IntegerOutOfRange},
      {"16-byte integer below INT64_MIN", File{{"\x14" + std::string(16, '\xFF').replace(8, 1, "\x7F")}}.bytes(),
       ReadError::IntegerOutOfRange},
      {"array holding itself", File{{array({0})}}.bytes(), ReadError::ContainerCycle},
      {"array in a dictionary in the array", File{{array({1}), dict({2}, {0}), ascii("k")}}.bytes(),
       ReadError::ContainerCycle},
      {"dictionary holding itself", File{{dict({1}, {0}), ascii("k")}}.bytes(), ReadError::ContainerCycle},
      {"integer key", File{{dict({1}, {1}), "\x10\x01"}}.bytes(), ReadError::NonTextKey},
      {"data key", File{{dict({1}, {1}), "\x41z"}}.bytes(), ReadError::NonTextKey},
      {"dictionary as its own key", File{{dict({0}, {0})}}.bytes(), ReadError::NonTextKey},
      {"NUL in ASCII text", File{{ascii(std::string("a\0b", 3))}}.bytes(), ReadError::NulCharacter},
      {"NUL in UTF-16 text", File{{bplist::utf16(std::u16string(u"a\0", 2))}}.bytes(), ReadError::NulCharacter},
      {"NUL in a key", File{{dict({1}, {2}), ascii(std::string("\0", 1)), "\x09"}}.bytes(), ReadError::NulCharacter},
  };
  for (const Invalid& c : cases) {
    auto result = plist::readBytes(c.bytes);
    EXPECT_EQ(result.error, c.error) << c.name << ": " << result.describe();
    // A refusal leaves no partial document behind.
    EXPECT_FALSE(result.document) << c.name;
    // Binary input has no lines, so the place of the error is told by the offset alone.
    EXPECT_EQ(result.line, 0u) << c.name;
    // The offset may equal the size, which means the end of the input.
    EXPECT_LE(result.offset, c.bytes.size()) << c.name;
  }
}

TEST(BinaryReader, SaysWhereTheErrorIs) {
  // The key object is the third: after the header, the dictionary (3 bytes) and its value.
  auto result = plist::readBytes(File{{dict({2}, {1}), "\x09", "\x10\x01"}}.bytes());
  // 8 header bytes, 3 for the dictionary and 1 for the boolean put the integer at 12. The message
  // points at the offending key object, not at the dictionary that refers to it.
  EXPECT_EQ(result.describe(), "offset 12: dictionary key is not a text");
}

TEST(BinaryReader, RefusesSharedObjectsThatExpandTooFar) {
  // Forty arrays, each holding the next one twice: 2^40 values from 200 bytes.
  File doubling;
  // Object i refers only to object i + 1, so there is no cycle and the expansion is the one thing
  // to refuse. The last array, object 39, refers to object 40, the boolean added next.
  for (std::uint64_t i = 0; i < 40; ++i) doubling.objects.push_back(array({i + 1, i + 1}));
  doubling.objects.push_back("\x09");
  EXPECT_EQ(plist::readBytes(doubling.bytes()).error, plist::ReadError::ExpansionTooLarge);

  // One long key used again and again, each use hashed anew.
  File keys{{"", ascii(std::string(100000, 'k')), "\x09"}, 0, 4, 1};
  // 20,000 uses of a 100,000-byte key make 2,000,000,000 bytes to hash, from a file of roughly
  // 140,000 bytes.
  std::vector<std::uint64_t> keyRefs(20000, 1), valueRefs(20000, 2);
  // Object 0 was an empty placeholder, which kept the top object first while the reference lists
  // were made.
  keys.objects[0] = dict(keyRefs, valueRefs);
  EXPECT_EQ(plist::readBytes(keys.bytes()).error, plist::ReadError::ExpansionTooLarge);

  // A reference per byte to one empty dictionary: a playlist record each.
  constexpr std::uint64_t kShared = 200000;
  // The big array comes last, so every object starts within the first 32 bytes and one-byte
  // offsets are enough. The file of booleans below has its array first, which pushes the second
  // object past 200,000 and calls for 4-byte offsets.
  File playlists{{dict({1, 2}, {3, 4}), ascii("Tracks"), ascii("Playlists"), dict({}, {}),
                  array(std::vector<std::uint64_t>(kShared, 3))}};
  auto refused = plist::readBytes(playlists.bytes());
  EXPECT_EQ(refused.error, plist::ReadError::ExpansionTooLarge);
  // Checks only the end of the text, so the offset in front of it is left open.
  EXPECT_TRUE(refused.describe().ends_with(": document expands too far")) << refused.describe();
  // An element met again counts whatever it is.
  File trues{{array(std::vector<std::uint64_t>(kShared, 1)), "\x09"}, 0, 4, 1};
  EXPECT_EQ(plist::readBytes(trues.bytes()).error, plist::ReadError::ExpansionTooLarge);
}

// Exports share a value under a key from one dictionary to the next: that
// costs the document no more than the file, and reads.
TEST(BinaryReader, ReadsValuesSharedUnderKeys) {
  constexpr std::uint64_t kDictionaries = 200000;
  // Object 0 is a placeholder for the top array, and objects 1 to 4 are the keys and values that
  // all the dictionaries share. References take 3 bytes because indexes run up to 200,004, beyond
  // the 65,535 that two bytes can hold.
  File tracks{{"", ascii("Kind"), ascii("MPEG audio file"), "\x09", ascii("Purchased")}, 0, 4, 3};
  std::vector<std::uint64_t> refs;
  for (std::uint64_t i = 0; i < kDictionaries; ++i) {
    // The size before the push is the index the new dictionary gets, starting at 5. Swapping the
    // two statements would make each reference point one object too far.
    refs.push_back(tracks.objects.size());
    tracks.objects.push_back(dict({1, 4}, {2, 3}, 3));
  }
  tracks.objects[0] = array(refs, 3);
  auto read = plist::readBytes(tracks.bytes());
  ASSERT_TRUE(read) << read.describe();
  // Each element is a dictionary object of its own, so none is met twice in the array; only the
  // keys and values repeat.
  EXPECT_EQ(read.document->root().count(), kDictionaries);
}

struct Vector {
  std::string path;
  bool valid;
};

void expectOutcomes(const std::vector<Vector>& vectors) {
  for (const Vector& v : vectors) {
    auto result = plist::readFile(v.path.c_str());
    // EXPECT lets the remaining files run after a mismatch. describe() is asked only when the read
    // failed.
    EXPECT_EQ(static_cast<bool>(result), v.valid) << v.path << ": " << (result ? "read" : result.describe());
  }
}

void expectTwins(const std::vector<std::pair<std::string, std::string>>& twins) {
  for (const auto& [binary, xml] : twins) {
    std::string json = dumped(plist::readFile(xml.c_str()));
    // Tests that the dump does not begin with "error": rfind from position 0 can match only at the
    // very start. Without this, two files that fail with the same message would pass as twins.
    // ASSERT returns from this helper alone, leaving the remaining pairs unchecked.
    ASSERT_EQ(json.rfind("error", 0), std::string::npos) << xml << ": " << json;
    EXPECT_EQ(dumped(plist::readFile(binary.c_str())), json) << binary;
  }
}

TEST(BinaryReader, ReadsTheVectorsAsTheirSuitesExpect) {
  const std::string own = dataPath("plist-vectors/");
  expectOutcomes({
      {own + "cpython/binary/TESTDATA_FMT_BINARY.bplist", true},
      {own + "cpython/binary/TESTDATA_KEYED_ARCHIVE.bplist", true},
      {own + "plist.js/binary/Info.bplist", true},
      {own + "plist.js/binary/nested.bplist", true},
      {own + "plist.js/binary/types.bplist", true},
      {own + "rust-plist/binary/binary.plist", true},
      {own + "rust-plist/binary/binary_NSKeyedArchiver.plist", true},
      {own + "rust-plist/binary/utf16_bplist.plist", true},
      {own + "rust-plist/binary/binary_three_byte_integer_offset_table.plist", true},
      // Meant to hold a cycle, but its offset table already runs into the trailer.
      {own + "rust-plist/binary/binary_circular_array.plist", false},
      {own + "rust-plist/binary/binary_zero_offset_size.plist", false},
      {own + "plist.js/embedded/parse-37-should-parse-binary-plist-string-via-parsebinary.plist", false},
  });
}

// libplist's vectors are LGPL and stay outside the repository.
TEST(BinaryReader, ReadsLibplistVectorsAsItsSuiteExpects) {
  // Has to precede the reads below, where absent files would count as failures of the vectors
  // expected to be valid.
  SKIP_WITHOUT_SHARED_TESTDATA();
  const std::string lib = sharedPath("plist-vectors/libplist/binary/");
  std::vector<Vector> vectors = {
      // Meant to hold a cycle, but its offset table already runs into the trailer.
      {lib + "recursion.bplist", false},
      {lib + "malformed_dict.bplist", false},
  };
  for (const char* name : {"data", "order", "signed", "unsigned", "signedunsigned", "uid"}) {
    vectors.push_back({lib + name + ".bplist", true});
  }
  // Covers every width from 1 to 8 bytes, including odd ones such as 3, 5 and 7 that match no
  // native integer type.
  for (int size = 1; size <= 8; ++size) {
    // Follows the file names: 1 gives "off1byte.bplist", 2 gives "off2bytes.bplist".
    std::string n = std::to_string(size) + (size == 1 ? "byte" : "bytes");
    vectors.push_back({lib + "off" + n + ".bplist", true});
    vectors.push_back({lib + "dictref" + n + ".bplist", true});
  }
  expectOutcomes(vectors);
}

// The XML side is read by the same library, so this shows that the two readers agree, not that
// either dump is right in itself.
TEST(BinaryReader, DumpsAsItsXmlTwin) {
  expectTwins({
      {dataPath("plist-vectors/cpython/binary/TESTDATA_FMT_BINARY.bplist"),
       dataPath("plist-vectors/cpython/TESTDATA_FMT_XML.plist")},
      {dataPath("libraries/tracklist-music-1.0.6.bplist"), dataPath("real-libraries/tracklist-music-1.0.6.xml")},
      {dataPath("libraries/plistjs-itunes-9.0.3-small.bplist"),
       dataPath("real-libraries/plistjs-itunes-9.0.3-small.xml")},
  });
}

TEST(BinaryReader, DumpsLibplistVectorsAsTheirXmlTwins) {
  SKIP_WITHOUT_SHARED_TESTDATA();
  const std::string lib = sharedPath("plist-vectors/libplist/");
  std::vector<std::pair<std::string, std::string>> twins;
  // The "data" and "uid" vectors of the outcome test above are not compared here.
  for (const char* name : {"order", "signed", "unsigned", "signedunsigned"}) {
    twins.emplace_back(lib + "binary/" + name + ".bplist", lib + name + ".plist");
  }
  for (int size = 1; size <= 8; ++size) {
    std::string n = std::to_string(size) + (size == 1 ? "byte" : "bytes");
    // All sixteen binaries share one XML twin, so the width of offsets or references must leave no
    // trace in the document.
    twins.emplace_back(lib + "binary/off" + n + ".bplist", lib + "offxml.plist");
    twins.emplace_back(lib + "binary/dictref" + n + ".bplist", lib + "offxml.plist");
  }
  expectTwins(twins);
}

}  // namespace
