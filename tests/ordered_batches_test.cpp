// Batches made on several threads are handed on in order, never more than
// two a thread ahead, and a failure of one stops the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "output/ordered_batches.h"

namespace {

TEST(OrderedBatches, HandsEveryBatchOnInOrderWithFewAhead) {
  for (unsigned threads : {0u, 1u, 3u, 8u}) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{1000}}) {
      std::atomic<std::size_t> made{0};
      std::vector<std::size_t> handed;
      std::size_t mostAhead = 0;
      forEachBatchInOrder<std::vector<std::size_t>>(
          count, threads,
          [&](std::size_t index, std::vector<std::size_t>& batch) {
            batch.assign(3, index);
            ++made;
          },
          [&](const std::vector<std::size_t>& batch) {
            mostAhead = std::max(mostAhead, made.load() - handed.size());
            handed.push_back(batch.at(0));
            return true;
          });
      ASSERT_EQ(handed.size(), count) << threads << " threads";
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(handed[i], i);
      EXPECT_LE(mostAhead, 2 * std::max(threads, 1u));
    }
  }
}

TEST(OrderedBatches, AHandThatSaysNoStopsTheWork) {
  for (unsigned threads : {0u, 4u}) {
    std::atomic<std::size_t> made{0};
    std::size_t handed = 0;
    forEachBatchInOrder<int>(
        100000, threads, [&](std::size_t, int&) { ++made; }, [&](const int&) { return ++handed < 10; });
    EXPECT_EQ(handed, 10u);
    EXPECT_LE(made.load(), 10 + 2 * std::size_t{std::max(threads, 1u)});
  }
}

TEST(OrderedBatches, AFailureStopsTheWorkAndIsThrown) {
  for (unsigned threads : {0u, 4u}) {
    std::size_t handed = 0;
    auto run = [&] {
      forEachBatchInOrder<int>(
          10000, threads,
          [](std::size_t index, int& batch) {
            if (index == 50) throw std::runtime_error("no room");
            batch = static_cast<int>(index);
          },
          [&](const int&) { return ++handed > 0; });
    };
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_LE(handed, 50u);
  }
}

}  // namespace
