// The arena names every block by a 32-bit reference as well as by address.
#include <gtest/gtest.h>

#include <new>

#include "plist/arena.h"

namespace {

TEST(Arena, ReferencesLeadBackToTheirBytes) {
  plist::Arena arena;
  // Small blocks across several chunks, and large blocks of their own that
  // cover more than one 4 MiB span.
  std::vector<plist::Arena::Block> blocks;
  for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{40000}, std::size_t{9} << 20, std::size_t{3},
                           std::size_t{5} << 20, std::size_t{70000}, std::size_t{16}}) {
    for (int i = 0; i < 40; ++i) blocks.push_back(arena.allocate(size, 8));
  }
  for (const plist::Arena::Block& block : blocks) {
    EXPECT_EQ(arena.address(block.ref), block.bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.bytes) % 8, 0u);
  }
  plist::Arena::Block large = arena.allocate(std::size_t{9} << 20, 1);
  std::size_t inside = (std::size_t{5} << 20) + 3;
  EXPECT_EQ(arena.address(large.ref + static_cast<plist::Arena::Ref>(inside)), large.bytes + inside);
}

TEST(Arena, RefusesToGrowPastWhatAReferenceNames) {
  plist::Arena arena;
  EXPECT_THROW(arena.allocate(std::size_t{5} << 30, 1), std::bad_alloc);
}

}  // namespace
