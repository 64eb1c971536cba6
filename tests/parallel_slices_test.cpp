// Passes over slices share a pool of workers: every slice runs once, on its
// own range, however many passes come one after another, at once or inside
// one another, and however many slices there are for the workers; a failure
// reaches the caller only once the other slices are done.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/parallel_slices.h"

namespace {

TEST(ParallelSlices, EverySliceRunsOnceOnItsRangeInPassAfterPass) {
  const std::thread::id caller = std::this_thread::get_id();
  // One, a few, a core's worth, more than the pool's workers.
  for (unsigned slices : {1u, 2u, 8u, 100u}) {
    for (int pass = 0; pass < 200; ++pass) {
      const std::size_t count = 1000 + static_cast<std::size_t>(pass);
      std::vector<std::atomic<unsigned>> runs(slices);
      std::vector<std::size_t> firsts(slices), lasts(slices);
      std::thread::id ranFirst;
      forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
        ++runs[slice];
        firsts[slice] = first;
        lasts[slice] = last;
        if (slice == 0) ranFirst = std::this_thread::get_id();
      });
      for (unsigned slice = 0; slice < slices; ++slice) {
        ASSERT_EQ(runs[slice].load(), 1u) << slices << " slices, pass " << pass;
        ASSERT_EQ(firsts[slice], count * slice / slices);
        ASSERT_EQ(lasts[slice], count * (slice + 1) / slices);
      }
      ASSERT_EQ(ranFirst, caller);
    }
  }
}

TEST(ParallelSlices, PassesInsidePassesAndSideBySideAllFinish) {
  // Four threads at once, each pass's slices passing again, two deep: more
  // workers asked for than the pool holds.
  std::atomic<std::size_t> items{0};
  std::vector<std::thread> callers;
  for (int caller = 0; caller < 4; ++caller) {
    callers.emplace_back([&] {
      for (int pass = 0; pass < 20; ++pass) {
        forEachSlice(8, 8, [&](unsigned, std::size_t, std::size_t) {
          forEachSlice(8, 8, [&](unsigned, std::size_t, std::size_t) {
            forEachSlice(100, 4, [&](unsigned, std::size_t first, std::size_t last) { items += last - first; });
          });
        });
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(items.load(), std::size_t{4} * 20 * 8 * 8 * 100);
}

TEST(ParallelSlices, TheFirstFailureIsThrownOnceEverySliceIsDone) {
  for (int pass = 0; pass < 50; ++pass) {
    std::atomic<unsigned> done{0};
    try {
      forEachSlice(8000, 8, [&](unsigned slice, std::size_t, std::size_t) {
        if (slice == 5 || slice == 3) throw std::runtime_error("slice " + std::to_string(slice));
        std::this_thread::yield();
        ++done;
      });
      FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "slice 3");
      EXPECT_EQ(done.load(), 6u);
    }
  }
}

}  // namespace
