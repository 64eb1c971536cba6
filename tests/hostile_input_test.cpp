// Whatever a file holds, the reader gives a document or a clean error.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "plist/plist_reader.h"
#include "tests/bplist_maker.h"
#include "tests/sanitizers.h"
#include "tests/test_files.h"

namespace {

using plist::ReadError;

// Reads the bytes and checks that the outcome is whole: a document that can be
// walked to its end, or an error with no document.
plist::ReadResult readWhole(const std::string& bytes) {
  plist::ReadResult result = plist::readBytes(bytes);
  if (result) {
    EXPECT_TRUE(result.document);
    // Writing the JSON visits the values all the way down, so a bad reference or length inside the
    // document shows here although the text is thrown away. EXPECT_TRUE does not stop the test,
    // hence the second look at the pointer.
    if (result.document) plist::toJson(result.document->root());
  } else {
    EXPECT_FALSE(result.document);
    EXPECT_FALSE(result.describe().empty());
  }
  return result;
}

// Counts the steps down through containers that hold exactly one thing, an array by its element
// and a dictionary by its entry's value. It loops because recursion a million calls deep could
// exhaust the test's own stack.
std::size_t depthOf(plist::Value value) {
  std::size_t depth = 0;
  while (value.count() == 1) {
    value = value.is(plist::Kind::Array) ? value.objectAtIndex(0) : (*value.begin()).value;
    ++depth;
  }
  return depth;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

constexpr std::size_t kMillion = 1000000;

TEST(HostileInput, NestingAMillionDeep) {
  std::string arrays = "<plist>" + repeated("<array>", kMillion) + repeated("</array>", kMillion) + "</plist>";
  auto result = readWhole(arrays);
  ASSERT_TRUE(result) << result.describe();
  // The innermost array is empty and ends the walk, so n nested arrays give n - 1 steps: two give
  // 1.
  EXPECT_EQ(depthOf(result.document->root()), kMillion - 1);

  std::string dicts =
      "<plist>" + repeated("<dict><key>k</key>", kMillion) + "<true/>" + repeated("</dict>", kMillion) + "</plist>";
  result = readWhole(dicts);
  ASSERT_TRUE(result) << result.describe();
  // The innermost dictionary still holds a value, which is one step more: n dictionaries give n.
  EXPECT_EQ(depthOf(result.document->root()), kMillion);

  bplist::File binary{{}, 0, 3, 3};
  // Object i - 1 is an array whose one element is object i. The loop makes objects 0 to 999,998,
  // and the true value pushed after it becomes object 999,999, which the last array refers to.
  // Another order of pushes would break the references.
  for (std::uint64_t i = 1; i < kMillion; ++i) binary.objects.push_back(bplist::array({i}, 3));
  binary.objects.push_back("\x09");
  result = readWhole(binary.bytes());
  ASSERT_TRUE(result) << result.describe();
  EXPECT_EQ(depthOf(result.document->root()), kMillion - 1);

  // Unclosed, the same nesting is an error, not a crash.
  EXPECT_EQ(readWhole(arrays.substr(0, arrays.size() / 2)).error, ReadError::UnexpectedEnd);
}

TEST(HostileInput, ASixtyMegabyteString) {
  const std::string text(60 << 20, 'a');
  // The second round ends the text with an entity that is five bytes in the file and one in the
  // value, so the expected size grows by 1.
  for (const std::string& tail : {std::string(), std::string("&amp;")}) {
    auto result = readWhole("<plist><dict><key>Name</key><string>" + text + tail + "</string></dict></plist>");
    ASSERT_TRUE(result) << result.describe();
    EXPECT_EQ(result.document->root().objectForKey("Name").text()->size(), text.size() + (tail.empty() ? 0 : 1));
  }
}

// Every prefix of the first and last few KB, and a sample in between.
std::vector<std::size_t> prefixLengths(std::size_t size) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n < size; ++n) {
    // For 10,000 bytes this gives 0 to 4095, then the multiples of 509 from 4581 to 8653, then
    // 8976 to 9999. The full size is left out, as that is no cut.
    if (n < 4096 || size - n <= 1024 || n % 509 == 0) lengths.push_back(n);
  }
  return lengths;
}

TEST(HostileInput, ARealExportCutShort) {
  std::string bytes = fileBytes(dataPath("real-libraries/lastfm-itunes-11.1.3.xml"));
  ASSERT_TRUE(readWhole(bytes));
  // The offset just past the closing tag, which is 8 characters long. A prefix of n bytes holds
  // the whole root only when n reaches it.
  std::size_t rootEnd = bytes.rfind("</plist>") + 8;
  for (std::size_t n : prefixLengths(bytes.size())) {
    // Only white space may go from the end of a document.
    EXPECT_EQ(static_cast<bool>(readWhole(bytes.substr(0, n))), n >= rootEnd) << "cut to " << n;
  }
  // A binary property list ends in a trailer that locates everything else, so even one byte less
  // must fail and no cut is accepted.
  for (const std::string& path : {dataPath("libraries/tracklist-music-1.0.6.bplist"),
                                  dataPath("plist-vectors/cpython/binary/TESTDATA_FMT_BINARY.bplist")}) {
    std::string bytes = fileBytes(path);
    for (std::size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(readWhole(bytes.substr(0, n))) << path << " cut to " << n;
  }
}

TEST(HostileInput, NulBytes) {
  // Built by count, since a literal holding only a NUL would convert to an empty string.
  const std::string nul(1, '\0');
  const std::string cases[] = {
      nul,
      "<plist><string>a" + nul + "b</string></plist>",
      "<plist><dict><key>a" + nul + "</key><true/></dict></plist>",
      "<plist><str" + nul + "ing>a</string></plist>",
      "<plist><string>a</string></plist>" + nul,
  };
  for (const std::string& bytes : cases) EXPECT_FALSE(readWhole(bytes)) << bytes;
  EXPECT_EQ(plist::readBytes(cases[1]).error, ReadError::NulCharacter);
}

TEST(HostileInput, LoneByteOrderMarks) {
  for (const char* bom : {"\xFF\xFE", "\xFE\xFF"}) {
    EXPECT_EQ(readWhole(bom).error, ReadError::EmptyDocument) << bom;
  }
}

TEST(HostileInput, RandomBytes) {
  // The seed is fixed and the engine's raw numbers are used without a distribution, because the
  // standard fixes the former's sequence but not the latter's results. A failing input therefore
  // comes back on the next run.
  std::mt19937 random(20240601);
  const std::string starts[] = {"",         "<plist>",  "<?xml version=\"1.0\"?><plist><dict><key>",
                                "bplist00", "\xFF\xFE", "\xFE\xFF<"};
  for (int i = 0; i < 4000; ++i) {
    std::string bytes = starts[i % std::size(starts)];
    std::size_t length = random() % 600;
    for (std::size_t k = 0; k < length; ++k) bytes += static_cast<char>(random());
    // The outcome is not compared with anything: the expectations inside readWhole are the check.
    readWhole(bytes);
  }
}

TEST(HostileInput, RealExportsWithBytesChanged) {
  std::mt19937 random(7);
  const std::string files[] = {
      dataPath("real-libraries/tracklist-music-1.0.6.xml"),
      dataPath("libraries/tracklist-music-1.0.6.bplist"),
      dataPath("plist-vectors/cpython/binary/TESTDATA_FMT_BINARY.bplist"),
      dataPath("plist-vectors/cpython/xml_encodings-utf16le-bom.plist"),
  };
  const char interesting[] = {'<', '>', '/', '&', ';', '#', '\0', '\x0F', '\x5F', '\xAF', '\xDF', '\x7F', '\xFF'};
  for (const std::string& path : files) {
    const std::string original = fileBytes(path);
    // An empty file would make the remainder by bytes.size() below a division by zero.
    ASSERT_FALSE(original.empty()) << path;
    for (int i = 0; i < 1500; ++i) {
      // Each round starts from the unchanged file, so damage does not pile up and the input stays
      // close to a real one.
      std::string bytes = original;
      for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes) {
        char& c = bytes[random() % bytes.size()];
        // Half of the changes take a byte from the list, the others any byte. The list is no
        // string literal, so sizeof counts its 13 entries with no terminator, and the NUL in it is
        // one of them.
        c = random() % 2 ? interesting[random() % sizeof interesting] : static_cast<char>(random());
      }
      readWhole(bytes);
    }
  }
}

TEST(HostileInput, NumbersOutOfRange) {
  struct Case {
    std::string content;
    ReadError error;
    std::string json;
  };
  // Pairs around the limits: 2^64 - 1 is read and 2^64, here in hexadecimal, is not; U+10FFFF is
  // read and 1114112, which is 0x110000, is not. The very long numbers must not wrap round into a
  // valid value.
  const Case cases[] = {
      {"<integer>18446744073709551615</integer>", ReadError::None, "18446744073709551615"},
      {"<integer>-9223372036854775808</integer>", ReadError::None, "-9223372036854775808"},
      {"<integer>0x10000000000000000</integer>", ReadError::IntegerOutOfRange, ""},
      {"<integer>" + std::string(5000, '9') + "</integer>", ReadError::IntegerOutOfRange, ""},
      {"<string>&#x10FFFF;</string>", ReadError::None, "\"\xF4\x8F\xBF\xBF\""},
      {"<string>&#1114112;</string>", ReadError::InvalidCharacterReference, ""},
      {"<string>&#99999999999999999999999999;</string>", ReadError::InvalidCharacterReference, ""},
      {"<string>&#x;</string>", ReadError::InvalidCharacterReference, ""},
  };
  for (const Case& c : cases) {
    auto result = readWhole("<plist>" + c.content + "</plist>");
    EXPECT_EQ(result.error, c.error) << c.content;
    if (result) {
      EXPECT_EQ(dumped(result), c.json) << c.content;
    }
  }
}

TEST(HostileInput, MalformedUtf8PassesThroughAsBytes) {
  // In turn: a lead byte alone, an overlong form, a surrogate, a value above U+10FFFF, two bytes
  // UTF-8 never uses, a sequence cut short after plain letters, and a continuation byte alone.
  for (const char* bytes : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF\xFE", "ab\xE2\x82", "\x80"}) {
    auto result =
        readWhole(std::string("<plist><dict><key>") + bytes + "</key><string>" + bytes + "</string></dict></plist>");
    ASSERT_TRUE(result) << result.describe();
    auto entry = *result.document->root().begin();
    EXPECT_EQ(entry.key, bytes);
    EXPECT_EQ(*entry.value.text(), bytes);
  }
  // Places after such bytes are still counted within the input.
  auto result = readWhole("<plist>\n\xE2\x82<bad/></plist>");
  EXPECT_EQ(result.error, ReadError::UnexpectedText);
  EXPECT_EQ(result.line, 2u);
}

// A document that does not fit in the memory left is an error, not the end
// of the program.
TEST(HostileInput, MemoryRunningOut) {
#if defined(TRELMIX_SANITIZED) || !defined(__linux__)
  GTEST_SKIP() << "needs an address space limit the system enforces, without sanitizers";
#else
  const std::string document = "<array>" + repeated("<true/>", 20 * kMillion) + "</array>";
  // The statement runs in a child process, so the lowered limit does not reach the other tests.
  // The text is about 140 MB and the limit about 414 MB. Status 0 is given only for ENOMEM; a
  // crash or another error fails. _Exit leaves without running destructors or exit handlers.
  EXPECT_EXIT(
      {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // About twice what the process uses now: far less than the document needs.
        limit.rlim_cur = 2 * (document.size() + (std::size_t{64} << 20));
        setrlimit(RLIMIT_AS, &limit);
        plist::ReadResult result = plist::readBytes(document);
        std::_Exit(!result && result.error == ReadError::System && result.systemError == ENOMEM ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
