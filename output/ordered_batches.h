// Work cut into batches that a few threads make at once and the calling
// thread hands on in order: a long listing is formatted on the cores its
// library was read with, and written as one thread would write it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Runs make(index, batch) for each index of [0, count) on up to `threads`
// threads and hand(batch) on the calling thread, in index order, as each
// batch is made, until a hand() gives false. At most two batches a thread
// are made and not yet handed on, so memory holds those whatever the count.
// Where no thread starts, the calling thread makes each batch itself. The
// first exception of a make() stops the work and is thrown here, once the
// threads are done.
template <class Batch, class Make, class Hand>
void forEachBatchInOrder(std::size_t count, unsigned threads, Make make, Hand hand) {
  const std::size_t window = 2 * std::size_t{std::max(threads, 1u)};
  std::vector<Batch> batches(window);
  std::vector<bool> made(window, false);
  std::mutex mutex;
  // One thread is woken at a time: a batch made wakes the caller, a batch
  // handed on one maker.
  std::condition_variable madeOne;
  std::condition_variable room;
  std::size_t nextToMake = 0;
  std::size_t handed = 0;
  bool stopped = false;
  std::exception_ptr failure;

  auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      room.wait(lock, [&] { return stopped || nextToMake >= count || nextToMake < handed + window; });
      if (stopped || nextToMake >= count) return;
      const std::size_t index = nextToMake++;
      lock.unlock();
      try {
        make(index, batches[index % window]);
      } catch (...) {
        lock.lock();
        if (!failure) failure = std::current_exception();
        stopped = true;
        madeOne.notify_all();
        room.notify_all();
        return;
      }
      lock.lock();
      made[index % window] = true;
      madeOne.notify_one();
    }
  };

  std::vector<std::thread> started;
  try {
    started.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) started.emplace_back(work);
  } catch (const std::exception&) {
  }
  auto join = [&] {
    {
      std::lock_guard lock(mutex);
      stopped = true;
    }
    room.notify_all();
    for (std::thread& thread : started) thread.join();
  };

  try {
    for (std::size_t index = 0; index < count; ++index) {
      Batch& batch = batches[index % window];
      if (started.empty()) {
        make(index, batch);
      } else {
        std::unique_lock lock(mutex);
        madeOne.wait(lock, [&] { return stopped || made[index % window]; });
        if (!made[index % window]) break;
      }
      if (!hand(batch)) break;
      {
        std::lock_guard lock(mutex);
        made[index % window] = false;
        ++handed;
      }
      room.notify_one();
    }
  } catch (...) {
    join();
    throw;
  }
  join();
  if (failure) std::rethrow_exception(failure);
}
