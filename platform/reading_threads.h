// How many threads a large library is read with, and what is made of it
// written with.
#pragma once

namespace plist {

constexpr unsigned kMaxReadingThreads = 8;

// The cores this process may run on, at most kMaxReadingThreads: the threads
// a large document is read with, and what is made of it after.
unsigned readingThreads();

}  // namespace plist
