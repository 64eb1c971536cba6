/*
 * Worker threads read parts of a document ahead of the main reading, then give the keys of the
 * parts taken their final ids. One mutex guards both queue positions, the decisions and the `read`
 * flags, and a condition variable wakes either side. The caller settles a part through awaitRead()
 * and then take() or drop(), and ends with finish(), which the destructor runs as well.
 */
#include "plist/xml_parts.h"

#include <new>

namespace plist::xml {

PartsReading::PartsReading(std::string_view bytes, const PartPlan& plan, ReadPart readPart)
    : readPart_(std::move(readPart)), parts_(plan.starts.size()), guarded_(guardedRange()) {
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    parts_[i].start = bytes.data() + plan.starts[i].offset;
    parts_[i].stop = i + 1 < parts_.size() ? bytes.data() + plan.starts[i + 1].offset : bytes.data() + bytes.size();
    parts_[i].dictionary = plan.starts[i].dictionary;
  }
  // Room for each part once, so the push_back in take() need not allocate while it holds the lock.
  renames_.reserve(parts_.size());
  // With fewer workers than asked, those there read every part.
  workers_.emplace(
      plan.threads, [](void* self) noexcept { static_cast<PartsReading*>(self)->readAndRename(); }, this);
}

Part* PartsReading::awaitRead(std::size_t index) {
  std::unique_lock lock(mutex_);
  Part& part = parts_[index];
  // With nextToRead_ at 3, part 3 is dropped at once and a worker later skips it, while part 2 is
  // waited for.
  if (index >= nextToRead_) {
    part.decision = Part::Decision::Dropped;
    return nullptr;
  }
  changed_.wait(lock, [&] { return part.read; });
  return &part;
}

// From here a worker may rename the keys and free the reader at any moment, so `part.renamed` must
// be filled and the caller done with the builder beforehand.
void PartsReading::take(Part& part) {
  {
    std::lock_guard lock(mutex_);
    part.decision = Part::Decision::Taken;
    renames_.push_back(&part);
  }
  changed_.notify_all();
}

void PartsReading::drop(Part& part) {
  bool read;
  {
    std::lock_guard lock(mutex_);
    part.decision = Part::Decision::Dropped;
    // Read under the same lock that sets the decision, so just one side frees the reader: this
    // call if the part is read, else the worker that finds it Dropped.
    read = part.read;
  }
  if (read) part.reader.reset();
}

bool PartsReading::finish() {
  std::vector<Part*> read;
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    for (Part& part : parts_) {
      if (part.decision != Part::Decision::Open) continue;
      part.decision = Part::Decision::Dropped;
      if (part.read) read.push_back(&part);
    }
  }
  changed_.notify_all();
  for (Part* part : read) part->reader.reset();
  if (workers_) workers_->wait();
  // Only after the wait, as each worker adds its faults when it leaves its loop; the exchange
  // keeps a second finish() from counting them again.
  countFaults(faults_.exchange(0));
  return memoryShort_;
}

void PartsReading::readAndRename() {
  SharedGuard guard(guarded_);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return nextToRead_ < parts_.size() || nextRename_ < renames_.size() || done_; });
    if (nextToRead_ < parts_.size()) {
      Part& part = parts_[nextToRead_++];
      const bool wanted = part.decision != Part::Decision::Dropped;
      lock.unlock();
      if (wanted) readPart(part);
      lock.lock();
      part.read = true;
      if (part.decision == Part::Decision::Dropped) {
        lock.unlock();
        part.reader.reset();
        lock.lock();
      }
      changed_.notify_all();
    } else if (nextRename_ < renames_.size()) {
      Part& part = *renames_[nextRename_++];
      lock.unlock();
      try {
        part.reader->builder().renamePartKeys(part.renamed);
      } catch (const std::bad_alloc&) {
        memoryShort_ = true;
      }
      part.reader.reset();
      lock.lock();
    } else {
      break;
    }
  }
  faults_ += guard.faults();
}

void PartsReading::readPart(Part& part) {
  try {
    part.reader = readPart_(part);
  } catch (const std::bad_alloc&) {
    // The workers' entry is noexcept, so an escaping bad_alloc would end the process; the outcome
    // carries it to the caller instead.
    part.outcome = Part::Outcome::Restart;
  }
}

}  // namespace plist::xml
