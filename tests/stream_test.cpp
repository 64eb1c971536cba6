// A stream (a pipe, a FIFO, a device) is read to its end before it is parsed:
// one whose bytes show it cannot be a property list is refused at once,
// without waiting for an end that may never come.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/plist_reader.h"
#include "tests/temp_directory.h"
#include "tests/test_files.h"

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
      {"\xEF\xBB" "x"s, "line 1, column 1: text outside a value"},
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
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    if (!std::filesystem::exists(device)) continue;
    std::filesystem::path link = home.path() / "library.xml";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(device, link);
    EXPECT_FALSE(plist::readFile(link.c_str())) << device;
  }
}

// UTF-16 and the binary form hold NULs of their own.
TEST(Stream, FormsWithNulsRead) {
  for (const char* file : {"plist-vectors/cpython/xml_encodings-utf16le-bom.plist", "libraries/tracklist-music-1.0.6.bplist"}) {
    const std::string bytes = fileBytes(dataPath(file));
    StreamRead read = readFromPipe(bytes, false);
    EXPECT_EQ(dumped(read.result), dumped(plist::readBytes(bytes))) << file;
    EXPECT_TRUE(read.result) << file;
  }
}

}  // namespace
