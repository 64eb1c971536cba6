// The key table's work grows with the number of keys, whatever keys a file
// holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/seeded_hash.h"
#include "plist/arena.h"
#include "plist/key_table.h"

namespace {

// 16-byte keys that share every bit of an unkeyed FNV-style hash over 8-byte
// words (h = (h ^ word) * prime, h ^= h >> 29): each second word undoes the
// state the first left, so a table hashed that way puts all of them in one
// slot.
std::string collidingKey(std::uint64_t serial) {
  std::uint64_t h = (0xcbf29ce484222325ull ^ 16) ^ serial;
  h *= 0x100000001b3ull;
  h ^= h >> 29;
  char key[16];
  std::memcpy(key, &serial, 8);
  std::memcpy(key + 8, &h, 8);
  return std::string(key, sizeof key);
}

std::uint64_t fnvWords(const std::string& key) {
  std::uint64_t h = 0xcbf29ce484222325ull ^ key.size();
  for (std::size_t i = 0; i + 8 <= key.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, key.data() + i, 8);
    h = (h ^ word) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  return h;
}

TEST(KeyTable, CraftedCollidingKeysCostLinearWork) {
  ASSERT_EQ(fnvWords(collidingKey(1)), fnvWords(collidingKey(2)));
  ASSERT_NE(collidingKey(1), collidingKey(2));
  for (std::size_t n : {20000u, 40000u}) {
    plist::Arena arena;
    plist::detail::KeyTable table(0, UINT32_MAX - 1);
    for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(table.intern(collidingKey(i), arena), i + 1);
    for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(table.find(collidingKey(i)), i + 1);
    EXPECT_EQ(table.find(collidingKey(n)), 0u);
    EXPECT_LE(table.probes(), 8 * n) << n << " keys";
  }
}

// The key is drawn afresh: a fixed one would let a file be written against it.
TEST(KeyTable, HashKeyIsDrawnFresh) {
  const plist::HashKey a = plist::drawKey(), b = plist::drawKey();
  EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
  EXPECT_NE(plist::sipHash13(a, "Name"), plist::sipHash13(b, "Name"));
}

}  // namespace
