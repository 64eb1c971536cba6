// Work cut into batches that a few threads make at once and the calling
// thread hands on in order: a long listing is formatted on the cores its
// library was read with, and written as one thread would write it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/reading_threads.h"
#include "platform/worker_pool.h"

// A listing's batches hold about this many bytes of what it writes.
constexpr std::size_t kListingBytesPerBatch = std::size_t{256} << 10;

// The threads a listing of `tracks` tracks is written on in batches: the
// cores the library was read with, from 8,192 tracks on; else none, and one
// thread writes it.
inline unsigned listingThreads(std::size_t tracks) {
  const unsigned threads = plist::readingThreads();
  return tracks >= 8192 && threads > 1 ? threads : 0;
}

// Room for a batch's bytes, taken once for each slot: a string grown as it
// fills doubles past the size a run is made to hold (a run of 256 KiB grew
// to 480), and each slot would keep that. Only the pages written count. A
// batch is a string, or holds one as `bytes`.
template <class Batch>
void takeBatchRoom(Batch& batch, std::size_t bytes) {
  if constexpr (requires { batch.reserve(bytes); }) {
    batch.reserve(bytes);
  } else if constexpr (requires { batch.bytes.reserve(bytes); }) {
    batch.bytes.reserve(bytes);
  }
}

// Runs make(first, last, batch) over consecutive runs [first, last) of the
// items [0, count) on up to `threads` threads, and hand(batch) on the calling
// thread in item order as each batch is made, until a hand() gives false.
// make() gives the bytes its batch holds: each run is sized from the bytes
// per item so far to hold about `bytesPerBatch`, so that the batches in
// flight, one a thread and two more, hold a few of those whatever the items
// weigh, and each is worth waking a thread for (a wake-up can cost as much
// as writing many entries of a library file). Where no thread starts, the
// calling thread makes each batch itself.
// The first exception of a make() stops the work and is thrown here, once
// the threads are done.
template <class Batch, class Make, class Hand>
void forEachBatchInOrder(std::size_t count, unsigned threads, std::size_t bytesPerBatch, Make make, Hand hand) {
  const std::size_t window = std::size_t{std::max(threads, 1u)} + 2;
  struct Slot {
    Batch batch{};
    std::size_t first = 0;
    std::size_t last = 0;
    bool made = false;
  };
  std::vector<Slot> slots(window);
  for (Slot& slot : slots) takeBatchRoom(slot.batch, bytesPerBatch + bytesPerBatch / 4);
  std::mutex mutex;
  // One thread is woken at a time: a batch made wakes the caller, a batch
  // handed on one maker.
  std::condition_variable madeOne;
  std::condition_variable room;
  std::size_t nextItem = 0;
  std::size_t taken = 0;  // batches given a run
  std::size_t handed = 0;
  std::size_t itemsMade = 0;
  std::size_t bytesMade = 0;
  bool stopped = false;
  std::exception_ptr failure;

  // The next run, under the lock: a few items until their weight is known.
  auto takeRun = [&]() -> Slot& {
    std::size_t items = itemsMade == 0 ? 16 : bytesPerBatch * itemsMade / std::max<std::size_t>(bytesMade, 1);
    items = std::clamp<std::size_t>(items, 1, count - nextItem);
    Slot& slot = slots[taken++ % window];
    slot.first = nextItem;
    slot.last = nextItem += items;
    return slot;
  };
  auto made = [&](Slot& slot, std::size_t bytes) {
    itemsMade += slot.last - slot.first;
    bytesMade += bytes;
    slot.made = true;
  };

  auto work = [&]() noexcept {
    std::unique_lock lock(mutex);
    for (;;) {
      room.wait(lock, [&] { return stopped || nextItem >= count || taken < handed + window; });
      if (stopped || nextItem >= count) return;
      Slot& slot = takeRun();
      lock.unlock();
      std::size_t bytes = 0;
      try {
        bytes = make(slot.first, slot.last, slot.batch);
      } catch (...) {
        lock.lock();
        if (!failure) failure = std::current_exception();
        stopped = true;
        madeOne.notify_all();
        room.notify_all();
        return;
      }
      lock.lock();
      made(slot, bytes);
      madeOne.notify_one();
    }
  };

  plist::LentWorkers workers(threads, work);
  auto join = [&] {
    {
      std::lock_guard lock(mutex);
      stopped = true;
    }
    room.notify_all();
    workers.wait();
  };

  try {
    for (std::size_t index = 0;; ++index) {
      Slot* slot = nullptr;
      if (workers.lent() == 0) {
        if (nextItem >= count) break;
        slot = &takeRun();
        made(*slot, make(slot->first, slot->last, slot->batch));
      } else {
        std::unique_lock lock(mutex);
        slot = &slots[index % window];
        madeOne.wait(lock, [&] { return stopped || slot->made || (nextItem >= count && index >= taken); });
        if (!slot->made) break;
      }
      if (!hand(slot->batch)) break;
      {
        std::lock_guard lock(mutex);
        slot->made = false;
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
