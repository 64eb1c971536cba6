// The parts of a large XML document, read by threads of their own while the
// reading of the whole goes on; the whole takes each in where it reaches the
// part's start in the state the part guessed (xml_part_plan.h says where
// the parts start).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/mapped_file.h"
#include "platform/worker_pool.h"
#include "plist/plist_builder.h"
#include "plist/read_outcome.h"
#include "plist/xml_part_plan.h"

namespace plist::xml {

// What the reading of a part leaves for the whole: the builder that holds
// its values.
class PartReader {
 public:
  virtual ~PartReader() = default;
  virtual DocumentBuilder& builder() = 0;
};

struct Part {
  enum class Outcome : std::uint8_t { Whole, Unusable, Error, Restart };
  enum class Decision : std::uint8_t { Open, Taken, Dropped };

  const char* start = nullptr;
  const char* stop = nullptr;  // the next part's start, or the document's end
  bool dictionary = false;
  // The part's thread's, until it sets `read`:
  std::unique_ptr<PartReader> reader;
  Outcome outcome = Outcome::Unusable;
  const char* end = nullptr;  // where a whole part's reading stopped
  ReadError error = ReadError::None;
  const char* errorAt = nullptr;
  bool read = false;
  // The whole's thread's:
  std::atomic<Decision> decision{Decision::Open};
  std::vector<std::uint32_t> renamed;
};

// The threads that read the parts, each the next part not yet begun; once
// the whole has taken a part in, a thread gives the keys inside it their ids
// in the whole document, between parts or after them.
class PartsReading {
 public:
  // Reads a part, filling its outcome; throws std::bad_alloc.
  using ReadPart = std::function<std::unique_ptr<PartReader>(Part& part)>;

  PartsReading(std::string_view bytes, const PartPlan& plan, ReadPart readPart);
  ~PartsReading() { finish(); }
  PartsReading(const PartsReading&) = delete;
  PartsReading& operator=(const PartsReading&) = delete;

  bool started() const { return workers_ && workers_->lent() > 0; }
  std::size_t count() const { return parts_.size(); }
  const char* startOf(std::size_t index) const { return parts_[index].start; }
  Part& at(std::size_t index) { return parts_[index]; }

  // The part, once read; null when no thread had begun it, as the whole
  // then reads on through it sooner than a thread could.
  Part* awaitRead(std::size_t index);

  // A part the whole took in, whose keys are to be renamed, or one it
  // passed or refused, whose reader goes: here when it was read, else by
  // its thread once it is.
  void take(Part& part);
  void drop(Part& part);

  // Drops the parts not taken, waits for the threads and counts the pages
  // they found missing as the caller's. Whether memory ran short in a thread
  // after its part was taken: the document is then not whole.
  bool finish();

 private:
  // A thread's run: the next part to read, or the next part taken to rename,
  // until the whole is done.
  void readAndRename();
  void readPart(Part& part);

  ReadPart readPart_;
  std::vector<Part> parts_;
  std::vector<Part*> renames_;  // in the order they were taken
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t nextToRead_ = 0;
  std::size_t nextRename_ = 0;
  bool done_ = false;
  std::atomic<unsigned> faults_{0};
  std::atomic<bool> memoryShort_{false};
  GuardedRange guarded_;  // the reading thread's, shared with the workers
  std::optional<LentWorkers> workers_;
};

}  // namespace plist::xml
