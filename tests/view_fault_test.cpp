// Windows: a read that faults inside a guarded view of the library, as
// wine raises it for a file cut short under the view, finds zeros there and
// is counted, where it would otherwise end the program.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/mapped_file.h"
#include "platform/open_file.h"
#include "tests/temp_directory.h"

namespace {

TEST(ViewFault, AFaultInsideTheViewReadsAsZerosAndIsCounted) {
  TempDirectory dir;
  const std::string path = dir.write("library.xml", std::string(std::size_t{1} << 20, 'x'));
  const int fd = plist::openForReading(path.c_str());
  ASSERT_GE(fd, 0);
  {
    plist::MappedFile file(fd, 4096, std::size_t{1} << 20);
    ASSERT_TRUE(file.valid());
    const char* bytes = file.bytes().data();
    ASSERT_EQ(bytes[0], 'x');
    plist::FaultGuard guard(file);
    EXPECT_FALSE(guard.faulted());
    DWORD before = 0;
    ASSERT_TRUE(::VirtualProtect(const_cast<char*>(bytes) + 65536, 4096, PAGE_NOACCESS, &before));
    EXPECT_EQ(static_cast<const volatile char*>(bytes)[65536], '\0');
    EXPECT_TRUE(guard.faulted());
    EXPECT_EQ(static_cast<const volatile char*>(bytes)[0], '\0');  // the whole view is blank
  }
  plist::closeFile(fd);
}

}  // namespace
