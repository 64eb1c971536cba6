// Work over a range cut into slices done at once, one on each of a few
// threads: the records of a large library are made as its document was read.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <vector>

#include "platform/reading_threads.h"
#include "platform/worker_pool.h"

// The slices that work over `items` items is cut into: one for each core the
// library was read with, from 8,192 items on, as a long listing is written;
// fewer would not repay the threads' start.
inline unsigned workSlices(std::size_t items) { return items >= 8192 ? std::max(plist::readingThreads(), 1u) : 1u; }

// Runs work(slice, first, last) for each of `slices` slices of [0, count),
// the first on the calling thread, the others on the pool's workers and on
// the calling thread as each comes free: a slice no worker takes, as none
// is idle or can be started, runs there too. The first exception a slice
// throws is thrown here, once all are done.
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
  std::atomic<unsigned> next{1};
  auto takeSlices = [&]() noexcept {
    for (unsigned slice; (slice = next.fetch_add(1, std::memory_order_relaxed)) < slices;) run(slice);
  };
  {
    plist::LentWorkers workers(slices > 1 ? slices - 1 : 0, takeSlices);
    run(0);
    takeSlices();
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}
