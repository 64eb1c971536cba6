// Batches made on several threads are handed on in order, cover every item
// once, hold about the bytes asked for, and never run more than one a thread
// and two more ahead; a hand that says no, or a failure, stops the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "platform/ordered_batches.h"

namespace {

struct ItemRun {
  std::size_t first = 0;
  std::size_t last = 0;
};

TEST(OrderedBatches, HandsEveryItemOnInOrderWithFewAhead) {
  for (unsigned threads : {0u, 1u, 3u, 8u}) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{100000}}) {
      std::atomic<std::size_t> made{0};
      std::size_t handed = 0;
      std::size_t next = 0;
      std::size_t mostAhead = 0;
      std::size_t largest = 0;
      forEachBatchInOrder<ItemRun>(
          count, threads, 1000,
          [&](std::size_t first, std::size_t last, ItemRun& run) {
            run = {first, last};
            ++made;
            return 10 * (last - first);  // ten bytes an item
          },
          [&](const ItemRun& run) {
            mostAhead = std::max(mostAhead, made.load() - handed++);
            EXPECT_EQ(run.first, next);
            EXPECT_GT(run.last, run.first);
            largest = std::max(largest, run.last - run.first);
            next = run.last;
            return true;
          });
      EXPECT_EQ(next, count) << threads << " threads";
      EXPECT_LE(mostAhead, std::max(threads, 1u) + 2);
      EXPECT_LE(largest, 100u);  // the bytes asked for, once the weight is known
    }
  }
}

TEST(OrderedBatches, AHandThatSaysNoStopsTheWork) {
  for (unsigned threads : {0u, 4u}) {
    std::atomic<std::size_t> made{0};
    std::size_t handed = 0;
    forEachBatchInOrder<int>(
        100000, threads, 10,
        [&](std::size_t, std::size_t, int&) {
          ++made;
          return std::size_t{10};
        },
        [&](const int&) { return ++handed < 10; });
    EXPECT_EQ(handed, 10u);
    EXPECT_LE(made.load(), 10 + std::size_t{std::max(threads, 1u)} + 2);
  }
}

TEST(OrderedBatches, AFailureStopsTheWorkAndIsThrown) {
  for (unsigned threads : {0u, 4u}) {
    std::size_t handedItems = 0;
    auto work = [&] {
      forEachBatchInOrder<ItemRun>(
          10000, threads, 10,
          [](std::size_t first, std::size_t last, ItemRun& batch) {
            if (first <= 50 && 50 < last) throw std::runtime_error("no room");
            batch = {first, last};
            return std::size_t{1};
          },
          [&](const ItemRun& batch) { return (handedItems = batch.last) > 0; });
    };
    EXPECT_THROW(work(), std::runtime_error);
    EXPECT_LE(handedItems, 50u);
  }
}

}  // namespace
