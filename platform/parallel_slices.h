// Work over a range cut into slices done at once, one on each of a few
// threads: the records of a large library are made as its document was read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "platform/reading_threads.h"

// The slices that work over `items` items is cut into: one for each core the
// library was read with, from 8,192 items on, as a long listing is written;
// fewer would not repay the threads' start.
inline unsigned workSlices(std::size_t items) { return items >= 8192 ? std::max(plist::readingThreads(), 1u) : 1u; }

// Runs work(slice, first, last) for each of `slices` slices of [0, count),
// the first on the calling thread. A slice whose thread cannot start runs
// there too. The first exception a slice throws is thrown here, once all
// are done.
template <class Work>
void forEachSlice(std::size_t count, unsigned slices, Work work) {
  std::vector<std::exception_ptr> failures(slices);
  auto run = [&](unsigned slice) {
    try {
      work(slice, count * slice / slices, count * (slice + 1) / slices);
    } catch (...) {
      failures[slice] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  unsigned started = 1;
  try {
    threads.reserve(slices - 1);
    for (; started < slices; ++started) threads.emplace_back(run, started);
  } catch (const std::exception&) {}
  run(0);
  for (unsigned slice = started; slice < slices; ++slice) run(slice);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}
