#include <gtest/gtest.h>

#include "platform/plist_reader.h"

TEST(Reader, ReadsSimpleDocument) {
  auto result = plist::readBytes("<plist><dict><key>a</key><integer>5</integer></dict></plist>");
  ASSERT_TRUE(result) << result.describe();
  EXPECT_EQ(result.document->root().objectForKey("a").intValue(), 5);
}
