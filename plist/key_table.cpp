#include "plist/key_table.h"

#include <cstring>

#include "platform/memory_pages.h"
#include "platform/seeded_hash.h"

namespace plist::detail {

namespace {

// Below this the hash table alone is quicker than mapping a table by number.
constexpr std::size_t kNumberedFrom = std::size_t{1} << 20;

// Keyed: with a fixed function a file could be made of keys that share one
// slot, and reading it would take time that grows with the square of its size.
std::uint64_t hashKey(std::string_view key) { return seededHash(key); }

std::uint64_t slotOf(std::uint64_t hash, std::uint32_t id) { return (hash << 32) | id; }
std::uint32_t idIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }
bool hashIn(std::uint64_t slot, std::uint64_t hash) { return (slot >> 32) == (hash & 0xFFFFFFFFu); }

}  // namespace

KeyTable::NumberedIds::NumberedIds(std::size_t limit) {
  if (limit == 0) return;
  char* ids = mapPages(limit * sizeof(std::uint32_t));
  // Without the table every number is hashed, as a small document's are.
  if (ids == nullptr) return;
  ids_ = reinterpret_cast<std::uint32_t*>(ids);
  limit_ = limit;
  written_.assign(limit / kIdsPerPage / 64 + 1, 0);
}

KeyTable::NumberedIds::~NumberedIds() {
  if (ids_ != nullptr) unmapPages(reinterpret_cast<char*>(ids_), limit_ * sizeof(std::uint32_t));
}

std::size_t KeyTable::NumberedIds::numberIn(std::string_view key) {
  if (key.empty() || key.size() > 9 || (key[0] == '0' && key.size() > 1)) return kNoNumber;
  std::size_t number = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return kNoNumber;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

std::uint32_t KeyTable::NumberedIds::idOf(std::size_t number) const {
  return holds(number) && written(number / kIdsPerPage) ? ids_[number] : 0;
}

std::uint32_t* KeyTable::NumberedIds::idCell(std::size_t number) {
  if (!holds(number)) return nullptr;
  const std::size_t page = number / kIdsPerPage;
  if (!written(page)) {
    ids_[number] = 0;
    written_[page / 64] |= std::uint64_t{1} << (page % 64);
  }
  return &ids_[number];
}

// A library has a key of its own per track, about 1.5 KB of XML, and the
// track IDs stay well below a number per 32 bytes of the file.
KeyTable::KeyTable(std::size_t inputBytes, std::uint32_t maxId)
    : slots_(1024, 0), numbered_(inputBytes >= kNumberedFrom ? inputBytes / 32 : 0), maxId_(maxId) {
  keys_.reserve(inputBytes / 1024 + 1);
  keys_.emplace_back();  // id 0: no key
}

std::size_t KeyTable::slotFor(std::string_view key, std::uint64_t hash, std::size_t& probes) const {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    ++probes;
    std::uint64_t entry = slots_[slot];
    if (entry == 0 || (hashIn(entry, hash) && keys_[idIn(entry)] == key)) return slot;
  }
}

std::uint32_t KeyTable::find(std::string_view key) const {
  const std::size_t number = NumberedIds::numberIn(key);
  if (numbered_.holds(number)) return numbered_.idOf(number);
  std::size_t probes = 0;
  return idIn(slots_[slotFor(key, hashKey(key), probes)]);
}

std::uint32_t KeyTable::intern(std::string_view key, Arena& arena) {
  return intern(key, numbered_.idCell(NumberedIds::numberIn(key)), &arena);
}

std::uint32_t KeyTable::internStored(std::string_view key, std::size_t number) {
  return intern(key, numbered_.idCell(number != kNoNumber ? number : NumberedIds::numberIn(key)), nullptr);
}

std::uint32_t KeyTable::intern(std::string_view key, std::uint32_t* numbered, Arena* copyInto) {
  if (numbered != nullptr) {
    if (*numbered == 0) {
      std::uint32_t id = add(key, copyInto);
      if (id > maxId_) return id;
      *numbered = id;
      if (numbers_.size() <= id) numbers_.resize(keys_.capacity(), 0);
      numbers_[id] = static_cast<std::uint32_t>(numbered_.numberAt(numbered) + 1);
      return id;
    }
    return *numbered;
  }
  std::uint64_t hash = hashKey(key);
  std::size_t slot = slotFor(key, hash, probes_);
  if (slots_[slot] != 0) return idIn(slots_[slot]);
  std::uint32_t id = add(key, copyInto);
  if (id > maxId_) return id;
  slots_[slot] = slotOf(hash, id);
  if (++hashedKeys_ * 2 > slots_.size()) growSlots();
  return id;
}

std::uint32_t KeyTable::add(std::string_view key, Arena* copyInto) {
  if (keys_.size() > maxId_) return maxId_ + 1;
  if (copyInto != nullptr) {
    char* copy = copyInto->allocate(key.size() + 1, 1).bytes;
    if (!key.empty()) std::memcpy(copy, key.data(), key.size());
    copy[key.size()] = '\0';
    key = std::string_view(copy, key.size());
  }
  keys_.push_back(key);
  return static_cast<std::uint32_t>(keys_.size() - 1);
}

void KeyTable::growSlots() {
  std::vector<std::uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  std::size_t mask = slots_.size() - 1;
  for (std::uint64_t entry : old) {
    if (entry == 0) continue;
    std::size_t slot = static_cast<std::size_t>(entry >> 32) & mask;
    while (slots_[slot] != 0) {
      slot = (slot + 1) & mask;
      ++probes_;
    }
    slots_[slot] = entry;
  }
}

}  // namespace plist::detail
