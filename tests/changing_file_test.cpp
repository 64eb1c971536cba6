// A file that changes while it is read is refused, never read past its end
// into a signal, and never read as a mix of its versions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "plist/plist_reader.h"
#include "tests/cut_in_parts.h"
#include "tests/temp_directory.h"

namespace {

// A library of about 6 MB: the reader reports progress every megabyte.
std::string largeLibrary() {
  std::string xml = "<plist><dict><key>Tracks</key><array>";
  for (int i = 0; i < 60000; ++i)
    xml += "<string>track " + std::to_string(i) + " padding the file out a while</string>\n";
  return xml + "</array></dict></plist>";
}

// Reads `path`, changing it once with `change` when the reader first reports progress.
plist::ReadResult readChanging(const std::string& path, const std::function<void()>& change) {
  bool changed = false;
  return plist::readFile(path.c_str(), [&] {
    if (!changed) change();
    changed = true;
  });
}

void expectChanged(const plist::ReadResult& result, const char* what) {
  EXPECT_EQ(result.error, plist::ReadError::FileChanged) << what << ": " << result.describe();
  EXPECT_EQ(result.describe(), "the file changed while it was read") << what;
  EXPECT_FALSE(result.document) << what;
}

TEST(ChangingFile, ShrunkUnderTheReader) {
  TempDirectory home;
  const std::string library = largeLibrary();
  const std::string path = home.write("library.xml", library);
  for (off_t size : {off_t{2} << 20, off_t{0}}) {
    home.write("library.xml", library);
    expectChanged(readChanging(path, [&] { ASSERT_EQ(::truncate(path.c_str(), size), 0); }), "truncated");
  }
}

// The threads that read the parts of a file find the same blank pages, and
// their reader is told. Parts of a megabyte, each read in about the time the
// whole takes to its first report, go on after the file shrank.
TEST(ChangingFile, ShrunkUnderThePartsOfTheReader) {
  TempDirectory home;
  std::string library = "<plist><dict>\n\t<key>Tracks</key>\n\t<dict>\n";
  for (int id = 0; id < 80000; ++id) {
    library += "\t\t<key>" + std::to_string(id) + "</key>\n\t\t<dict>\n\t\t\t<key>Name</key><string>track " +
               std::to_string(id) + " padding the file out</string>\n\t\t</dict>\n";
  }
  library += "\t</dict>\n</dict></plist>\n";
  const std::string path = home.write("library.xml", library);
  CutInParts parts(std::size_t{1} << 20, false, 2);
  for (off_t size : {off_t{2} << 20, off_t{0}}) {
    home.write("library.xml", library);
    expectChanged(readChanging(path, [&] { ASSERT_EQ(::truncate(path.c_str(), size), 0); }), "truncated");
  }
  home.write("library.xml", library);
  plist::ReadResult whole = plist::readFile(path.c_str());
  ASSERT_TRUE(whole) << whole.describe();
  EXPECT_EQ(whole.document->root().objectForKey("Tracks").count(), 80000u);
}

// Two files read at once, on threads of their own: the reader whose guard
// came first ends first, and leaves the other guarded, which then finds
// blank pages where its file shrank.
TEST(ChangingFile, ShrunkUnderTheLaterOfTwoReaders) {
  TempDirectory home;
  const std::string library = largeLibrary();
  const std::string shrunk = home.write("shrunk.xml", library);
  const std::string whole = home.write("whole.xml", library);
  std::promise<void> firstReading, laterReading, firstDone;
  plist::ReadResult read;
  std::thread first([&] {
    read = readChanging(whole, [&] {
      firstReading.set_value();
      laterReading.get_future().wait();
    });
    firstDone.set_value();
  });
  firstReading.get_future().wait();
  plist::ReadResult changed = readChanging(shrunk, [&] {
    laterReading.set_value();
    firstDone.get_future().wait();
    ASSERT_EQ(::truncate(shrunk.c_str(), 0), 0);
  });
  first.join();
  expectChanged(changed, "truncated after the other file was read");
  ASSERT_TRUE(read) << read.describe();
  EXPECT_EQ(read.document->root().objectForKey("Tracks").count(), 60000u);
}

TEST(ChangingFile, GrownOrRewrittenInPlace) {
  TempDirectory home;
  const std::string library = largeLibrary();
  const std::string path = home.write("library.xml", library);
  expectChanged(readChanging(path, [&] { std::ofstream(path, std::ios::app) << "\n"; }), "appended to");

  home.write("library.xml", library);
  // Dated in the past, so that a rewrite now cannot fall in the same tick.
  const timespec past[2] = {{978307200, 0}, {978307200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  auto rewrite = [&] {
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, library.data(), 100, 0), 100);
    ::close(fd);
  };
  expectChanged(readChanging(path, rewrite), "rewritten with the same bytes");
}

// A player that writes a new file and renames it over the old one leaves the
// reader with the old file, whole.
TEST(ChangingFile, ReplacedByRename) {
  TempDirectory home;
  const std::string path = home.write("library.xml", largeLibrary());
  const std::string replacement = home.write("new.xml", "<plist><dict/></plist>");
  plist::ReadResult result = readChanging(path, [&] { std::filesystem::rename(replacement, path); });
  ASSERT_TRUE(result) << result.describe();
  EXPECT_EQ(result.document->root().objectForKey("Tracks").count(), 60000u);
}

}  // namespace
