// A stream (a pipe, a FIFO, a device) is read to its end before it is parsed:
// one whose bytes show it cannot be a property list is refused at once,
// without waiting for an end that may never come.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "plist/plist_reader.h"
#include "tests/temp_directory.h"
#include "tests/test_files.h"
#include "tests/utf16_encode.h"

namespace {

using namespace std::string_literals;

struct StreamRead {
  plist::ReadResult result;
  bool endSeen;  // the writer had to close the pipe before the reader returned
};

// Reads `bytes` from a pipe whose writer, when `keepOpen`, keeps it open
// until the reader has returned, or for 20 seconds.
StreamRead readFromPipe(const std::string& bytes, bool keepOpen) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::promise<void> returned;
  std::future<void> readerDone = returned.get_future();
  bool endSeen = false;
  std::thread writer([&] {
    for (std::size_t at = 0; at < bytes.size();) {
      ssize_t n = ::write(fds[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    endSeen = !keepOpen || readerDone.wait_for(std::chrono::seconds(20)) == std::future_status::timeout;
    ::close(fds[1]);
  });
  plist::ReadResult result = plist::readDescriptor(fds[0]);
  returned.set_value();
  writer.join();
  ::close(fds[0]);
  return {result, endSeen};
}

TEST(Stream, RefusedAsSoonAsItCannotBeAPropertyList) {
  struct Case {
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"\0\0\0\0"s, "line 1, column 1: NUL character in the document"},
      {"junk"s, "line 1, column 1: text outside a value"},
      {"\xEF\xBB"
       "x"s,
       "line 1, column 1: text outside a value"},
      {"<plist><string>a\0"s, "line 1, column 17: NUL character in the document"},
      {"<plist>\n<array>"s + std::string(200000, ' ') + "\0"s, "line 2, column 200008: NUL character in the document"},
  };
  for (const Case& c : cases) {
    StreamRead read = readFromPipe(c.bytes, true);
    EXPECT_FALSE(read.endSeen) << c.reason;
    EXPECT_EQ(read.result.describe(), c.reason);
  }
}

TEST(Stream, DevicesWithoutEnd) {
  TempDirectory home;
  bool read = false;
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    if (!std::filesystem::exists(device)) continue;
    std::filesystem::path link = home.path() / "library.xml";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(device, link);
    EXPECT_FALSE(plist::readFile(link.c_str())) << device;
    read = true;
  }
  if (!read) GTEST_SKIP() << "neither /dev/zero nor /dev/urandom is there";
}

// UTF-16 and the binary form hold NULs of their own.
TEST(Stream, FormsWithNulsRead) {
  for (const char* file :
       {"plist-vectors/cpython/xml_encodings-utf16le-bom.plist", "libraries/tracklist-music-1.0.6.bplist"}) {
    const std::string bytes = fileBytes(dataPath(file));
    StreamRead read = readFromPipe(bytes, false);
    EXPECT_EQ(dumped(read.result), dumped(plist::readBytes(bytes))) << file;
    EXPECT_TRUE(read.result) << file;
  }
}

// A regular file is read from where its descriptor stands, as cat reads it,
// whether or not that is on a page boundary; places count from there.
TEST(Stream, RegularFileReadFromItsOffset) {
  const std::string document =
      "<plist>\n<dict><key>a</key><string>" + std::string(9000, 'x') + "</string></dict>\n</plist>\n";
  const std::string broken = "<plist>\n<array>\n<bad/></array></plist>";
  struct Case {
    std::size_t before;  // bytes ahead of the offset
    std::string rest;
    std::string expected;
  };
  const Case cases[] = {
      {0, document, dumped(plist::readBytes(document))},          {200, document, dumped(plist::readBytes(document))},
      {4096, document, dumped(plist::readBytes(document))},       {5000, document, dumped(plist::readBytes(document))},
      {5000, broken, "error: line 3, column 1: unknown element"}, {5000, "", "error: line 1, column 1: empty document"},
  };
  TempDirectory directory;
  for (const Case& c : cases) {
    // Ahead of the offset, bytes no property list may begin with.
    const std::string path = directory.write("library.xml", std::string(c.before, '\0') + c.rest);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, static_cast<off_t>(c.before), SEEK_SET), static_cast<off_t>(c.before));
    EXPECT_EQ(dumped(plist::readDescriptor(fd)), c.expected) << c.before << " bytes before";
    ::close(fd);
  }
}

// The bytes a stream held, and the UTF-8 text of a UTF-16 document, go as the
// reader leaves them; a fault megabytes later is still placed right, in
// characters, whether the document came through a pipe or from a file.
TEST(Stream, PlacesPastTheBytesGivenBack) {
  std::string document = "<plist>\n<array>\n";
  for (int i = 0; document.size() < (std::size_t{6} << 20); ++i) {
    document += "<string>\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x8E\xB5 " + std::to_string(i) + "</string>\n";
  }
  document += "<string>\xC3\xA9\xE6\x97\xA5</string><bad/></array></plist>\n";
  const auto lines = static_cast<std::uint64_t>(std::count(document.begin(), document.end(), '\n'));
  const std::string expected = "line " + std::to_string(lines + 1) + ", column 20: unknown element";
  const std::string declared = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + document;
  TempDirectory directory;
  for (const std::string& bytes :
       {"\n" + document, withBom(toUtf16(declared, false), false), toUtf16(declared, true)}) {
    EXPECT_EQ(readFromPipe(bytes, false).result.describe(), expected) << "through a pipe, " << bytes.size() << " bytes";
    const std::string path = directory.write("library.xml", bytes);
    EXPECT_EQ(plist::readFile(path.c_str()).describe(), expected) << "from a file, " << bytes.size() << " bytes";
  }
}

// A stream read in many pieces, its buffer moved to larger room on the way,
// gives the document the same bytes in memory give.
TEST(Stream, LongStreamReadWhole) {
  std::string document = "<plist><array>";
  for (int i = 0; document.size() < (std::size_t{9} << 20); ++i)
    document += "<integer>" + std::to_string(i) + "</integer>";
  document += "</array></plist>";
  for (const std::string& bytes : {document, withBom(toUtf16(document, true), true)}) {
    StreamRead read = readFromPipe(bytes, false);
    ASSERT_TRUE(read.result) << read.result.describe();
    EXPECT_EQ(dumped(read.result), dumped(plist::readBytes(document)));
  }
}

}  // namespace
