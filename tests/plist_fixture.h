// Small property lists for the tests, read from XML text.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "plist/plist_reader.h"

// The value of `xml`, a single value written as in a property-list file.
inline plist::SharedValue readValue(std::string_view xml) {
  plist::ReadResult read = plist::readBytes("<plist>" + std::string(xml) + "</plist>");
  EXPECT_TRUE(read) << read.describe() << " in " << xml;
  if (!read) return {};
  return {read.document, read.document->root()};
}
