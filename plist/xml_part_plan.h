// Where an XML property list is cut into parts that threads read at once.
// A start is a guess: the reader of the part before it confirms it, by
// ending there in the state the guess assumed, or reads on through it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace plist {

struct PartStart {
  std::size_t offset;  // of the '<' of the part's first element
  bool dictionary;     // the container the part stands in: a dictionary, or an array
};

struct PartPlan {
  std::vector<PartStart> starts;  // of the parts after the first, rising; none for one part
  // The threads that read the parts. The calling one reads the whole beside
  // them, and mostly waits for the parts to take them in.
  unsigned threads = 1;
};

// A large document is read on readingThreads() threads, fewer where that
// would leave a thread less than a few megabytes, in up to sixteen parts:
// parts smaller than a thread's share even out the threads' speeds.
PartPlan planParts(std::string_view bytes);

// For tests: from now on every document is cut every `partBytes` bytes and
// read on `threads` threads; a part starts at the first '<' from there when
// `anyTag`, else where planParts() would look. 0 restores the plan above.
void cutForTesting(std::size_t partBytes, unsigned threads = 4, bool anyTag = false);

}  // namespace plist
