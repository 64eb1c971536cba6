// Paths of test data, and a read result in a form that compares well.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plist/plist_json.h"
#include "plist/plist_reader.h"
#include "tests/file_bytes.h"

inline std::string dataPath(const std::string& relative) { return std::string(TESTDATA_DIR) + "/" + relative; }
inline std::string sharedPath(const std::string& relative) { return std::string(SHARED_TESTDATA_DIR) + "/" + relative; }

// The other projects' test data beside the repository, which a clone may lack;
// only what may not be copied into tests/data is read from there.
#define SKIP_WITHOUT_SHARED_TESTDATA()                     \
  if (!std::filesystem::is_directory(SHARED_TESTDATA_DIR)) \
  GTEST_SKIP() << SHARED_TESTDATA_DIR " is not there: the test needs its data"

// The document as JSON, or "error: " and the description.
inline std::string dumped(const plist::ReadResult& result) {
  if (!result) return "error: " + result.describe();
  return plist::toJson(result.document->root());
}
