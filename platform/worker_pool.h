// Threads started once and lent to each pass of work done at once: a pass
// over a large library takes a few milliseconds, and starting its threads
// anew, their stacks mapped while the others fault pages in, could cost a
// good part of that.
#pragma once

#include <condition_variable>

namespace plist {

// Up to `wanted` idle workers of the process's pool, each running the job
// once, started where fewer are idle; none where no thread can be started.
// The job must throw nothing. A job may lend workers itself: only idle ones
// are lent, so a pass never waits for one busy elsewhere.
class LentWorkers {
 public:
  using Job = void (*)(void* context) noexcept;

  LentWorkers(unsigned wanted, Job job, void* context);
  template <class Work>
  LentWorkers(unsigned wanted, Work& work)
      : LentWorkers(
            wanted, [](void* context) noexcept { (*static_cast<Work*>(context))(); }, &work) {}
  ~LentWorkers() { wait(); }
  LentWorkers(const LentWorkers&) = delete;
  LentWorkers& operator=(const LentWorkers&) = delete;

  unsigned lent() const { return lent_; }
  // Returns once each lent worker has run the job.
  void wait();

 private:
  friend class WorkerPool;

  Job job_;
  void* context_;
  unsigned lent_ = 0;
  unsigned running_ = 0;  // under the pool's lock
  std::condition_variable done_;
};

}  // namespace plist
