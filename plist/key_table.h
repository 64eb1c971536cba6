// The distinct keys of a document's dictionaries, each named by an id from 1
// up; 0 names no key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "plist/arena.h"

namespace plist::detail {

class KeyTable {
 public:
  // `inputBytes`, the size of the input when known, sizes the table; ids
  // run up to `maxId`.
  KeyTable(std::size_t inputBytes, std::uint32_t maxId);

  // The id of `key`, or 0 when no dictionary uses it.
  std::uint32_t find(std::string_view key) const;
  // The id of `key`, a new one when it is new, its text copied into `arena`;
  // maxId + 1 when the ids are used up.
  std::uint32_t intern(std::string_view key, Arena& arena);
  // The same for a key whose text lives as long as this table's document,
  // and is not copied; `number` is its numberOf() in the table it comes
  // from. Its bytes then need not be read, which for the keys of a part read
  // on another core would cost a cache miss each.
  std::uint32_t internStored(std::string_view key, std::size_t number);
  // The key of `id` as a decimal number when the table found it as one, else kNoNumber.
  static constexpr std::size_t kNoNumber = ~std::size_t{0};
  std::size_t numberOf(std::uint32_t id) const {
    return id < numbers_.size() && numbers_[id] != 0 ? numbers_[id] - 1 : kNoNumber;
  }
  std::string_view text(std::uint32_t id) const { return keys_[id]; }
  const std::string_view* texts() const { return keys_.data(); }
  // One more than the largest id.
  std::size_t idCount() const { return keys_.size(); }
  // The slots intern() has looked at, growth included: the work of building
  // the table, which a test bounds.
  std::size_t probes() const { return probes_; }

 private:
  // The ids of the keys that are decimal numbers below a limit, by number. A
  // library keys each track by its ID, and the IDs rise through the file:
  // found here, they walk the table in order, where in the hash table each
  // new key would cost a cache miss. Mapped zeroed, so only the pages of
  // numbers in use take memory: calloc() may clear a block it reuses whole,
  // every page of it, and a document read in parts has a table a part.
  class NumberedIds {
   public:
    explicit NumberedIds(std::size_t limit);
    ~NumberedIds();
    NumberedIds(const NumberedIds&) = delete;
    NumberedIds& operator=(const NumberedIds&) = delete;
    // The number `key` is written as (no sign, no leading zero), or kNoNumber.
    static std::size_t numberIn(std::string_view key);
    // Whether `number` has a cell here: kNoNumber never has.
    bool holds(std::size_t number) const { return number < limit_; }
    // The id of `number`, 0 while it is unknown.
    std::uint32_t idOf(std::size_t number) const;
    // The cell that holds the id of `number`, to read and set; null at or
    // above the limit.
    std::uint32_t* idCell(std::size_t number);
    std::size_t numberAt(const std::uint32_t* cell) const { return static_cast<std::size_t>(cell - ids_); }

   private:
    // A page the table first reads maps the system's shared zero page, and
    // the write that follows replaces it, which flushes the TLB of every core
    // the process runs on, once a page while the parts of a document are read
    // on several threads. A page is written before it is read.
    static constexpr std::size_t kIdsPerPage = 4096 / sizeof(std::uint32_t);
    bool written(std::size_t page) const { return (written_[page / 64] >> (page % 64)) & 1; }

    std::uint32_t* ids_ = nullptr;
    std::size_t limit_ = 0;
    std::vector<std::uint64_t> written_;  // a bit a page of ids_
  };

  // The slot that holds `key`, or the empty slot where it would go.
  // Adds the slots it looks at to `probes`.
  std::size_t slotFor(std::string_view key, std::uint64_t hash, std::size_t& probes) const;
  std::uint32_t intern(std::string_view key, std::uint32_t* numbered, Arena* copyInto);
  // A new id for `key`, copied into `copyInto` unless that is null.
  std::uint32_t add(std::string_view key, Arena* copyInto);
  void growSlots();

  std::vector<std::string_view> keys_;  // by id
  std::vector<std::uint32_t> numbers_;  // by id: 1 + the number of a numbered key, or 0
  // Open addressing over the keys not numbered. A slot holds the key's id
  // and the low half of its hash, which picks the slot: probes and growth
  // then rarely need the key's text, which in a large document is seldom in
  // the cache. 0 is an empty slot.
  std::vector<std::uint64_t> slots_;
  std::size_t hashedKeys_ = 0;
  std::size_t probes_ = 0;
  NumberedIds numbered_;
  std::uint32_t maxId_;
};

}  // namespace plist::detail
