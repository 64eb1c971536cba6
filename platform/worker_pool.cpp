#include "platform/worker_pool.h"

#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/reading_threads.h"

namespace plist {

namespace {

// A reading's workers and more: two libraries read side by side lend a set
// each, and a pass inside a pass lends its own.
constexpr unsigned kMostWorkers = 4 * kMaxReadingThreads;

struct Worker {
  std::mutex mutex;
  std::condition_variable wake;
  LentWorkers* pass = nullptr;  // under `mutex`
};

}  // namespace

class WorkerPool {
 public:
  // Never destroyed: its idle workers wait in it as the program ends, on
  // whichever thread it ends.
  static WorkerPool& shared() {
    static WorkerPool* const pool = new WorkerPool;
    return *pool;
  }

  unsigned lend(LentWorkers& pass, unsigned wanted) {
    std::lock_guard lock(mutex_);
    unsigned lent = 0;
    for (; lent < wanted && !idle_.empty(); ++lent) {
      Worker* worker = idle_.back();
      idle_.pop_back();
      {
        std::lock_guard own(worker->mutex);
        worker->pass = &pass;
      }
      worker->wake.notify_one();
    }
    try {
      for (; lent < wanted && workers_.size() < kMostWorkers; ++lent) {
        auto worker = std::make_unique<Worker>();
        worker->pass = &pass;
        std::thread thread(&WorkerPool::serve, this, worker.get());
        workers_.push_back(std::move(worker));
        thread.detach();
      }
    } catch (const std::exception&) {
      // Fewer workers: the pass does the rest on its own thread.
    }
    pass.running_ = lent;
    return lent;
  }

  void awaitDone(LentWorkers& pass) {
    std::unique_lock lock(mutex_);
    pass.done_.wait(lock, [&] { return pass.running_ == 0; });
  }

 private:
  // Both reserved whole, so that neither grows under the lock.
  WorkerPool() {
    workers_.reserve(kMostWorkers);
    idle_.reserve(kMostWorkers);
  }

  void serve(Worker* worker) {
    for (;;) {
      LentWorkers* pass = nullptr;
      {
        std::unique_lock own(worker->mutex);
        worker->wake.wait(own, [&] { return worker->pass != nullptr; });
        pass = std::exchange(worker->pass, nullptr);
      }
      pass->job_(pass->context_);
      // The pass may end as soon as the lock is let go: nothing of it is
      // touched after.
      std::lock_guard lock(mutex_);
      idle_.push_back(worker);
      if (--pass->running_ == 0) pass->done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<Worker*> idle_;
};

LentWorkers::LentWorkers(unsigned wanted, Job job, void* context) : job_(job), context_(context) {
  if (wanted == 0) return;
  try {
    lent_ = WorkerPool::shared().lend(*this, wanted);
  } catch (const std::exception&) {
    // No pool: the pass runs on its own thread.
  }
}

void LentWorkers::wait() {
  if (lent_ != 0) WorkerPool::shared().awaitDone(*this);
}

}  // namespace plist
