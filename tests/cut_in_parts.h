// While it lives, every XML document is read in parts on several threads,
// cut every few bytes, so that each test of the reader also tests the
// joining of parts.
#pragma once

#include <cstddef>

#include "plist/xml_part_plan.h"

class CutInParts {
 public:
  explicit CutInParts(std::size_t bytes, bool anyTag = true, unsigned threads = 3) {
    plist::cutForTesting(bytes, threads, anyTag);
  }
  ~CutInParts() { plist::cutForTesting(0); }
  CutInParts(const CutInParts&) = delete;
  CutInParts& operator=(const CutInParts&) = delete;
};
