// The groups that a run of items falls into by an identity of each, numbered
// in the order each group's first item comes: found on a few threads, a
// slice of the items each, and merged in slice order, so that the numbers
// are those one thread finds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/parallel_slices.h"
#include "platform/seeded_hash.h"

// Groups by the hash of their identity, each found again by its first item:
// the table holds no bytes of its own and 8 per slot, as there may be a
// group for nearly every item. The hash is keyed, so that no file can make
// its values share a run of slots.
class GroupTable {
 public:
  // The group that `sameAs` (given a group) finds among those of `hash`,
  // or nothing.
  template <typename SameAs>
  std::optional<std::uint32_t> find(std::size_t hash, SameAs sameAs) const {
    const std::uint32_t key = shortHash(hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = key & mask; slots_[at].group != kEmpty; at = (at + 1) & mask) {
      if (slots_[at].hash == key && sameAs(slots_[at].group)) return slots_[at].group;
    }
    return std::nullopt;
  }
  void add(std::size_t hash, std::uint32_t group) {
    if (4 * (count_ + 1) > 3 * slots_.size()) grow();
    place(slots_, Slot{shortHash(hash), group});
    ++count_;
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t group = kEmpty;
  };
  static std::uint32_t shortHash(std::size_t hash) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) ^ (static_cast<std::uint64_t>(hash) >> 32));
  }
  static void place(std::vector<Slot>& slots, Slot slot) {
    const std::size_t mask = slots.size() - 1;
    std::size_t at = slot.hash & mask;
    while (slots[at].group != kEmpty) at = (at + 1) & mask;
    slots[at] = slot;
  }
  void grow() {
    std::vector<Slot> grown(2 * slots_.size());
    for (const Slot& slot : slots_) {
      if (slot.group != kEmpty) place(grown, slot);
    }
    slots_.swap(grown);
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  std::size_t count_ = 0;
};

struct GroupsInOrder {
  static constexpr std::uint32_t kNoGroup = UINT32_MAX;
  // The group of each item; kNoGroup for an item without an identity.
  std::vector<std::uint32_t> groupOf;
  // The first item of each group.
  std::vector<std::size_t> firstItems;
};

// Groups the items [0, count) on `slices` slices at once, by `kinds`
// identities of each: the groups of each kind. Each slice has an identity
// of its own, made by makeIdentity(), which offers for each kind k:
//   bool spell(std::size_t k, std::size_t item, std::string& out): writes
//     the item's identity as it is spelt (out is empty); false where it has
//     none;
//   void fold(std::size_t k, std::string& out): writes the identity of the
//     item spelt last as groups tell it apart (out is empty).
// Items spelt alike are in one group; so are items whose folded identities
// are equal. Each item's identity is spelt once or twice and folded at most
// once more than it is spelt where its spelling is new to its slice. The
// kinds are found in one pass over the items, each read once for all.
template <class MakeIdentity>
std::vector<GroupsInOrder> groupInOrder(std::size_t count, unsigned slices, std::size_t kinds,
                                        MakeIdentity makeIdentity) {
  std::vector<GroupsInOrder> results(kinds);
  for (GroupsInOrder& result : results) result.groupOf.resize(count);
  struct Slice {
    std::vector<std::size_t> firstItems;
    std::vector<std::size_t> hashes;  // of each group's folded identity
  };
  std::vector<Slice> parts(std::size_t{slices} * kinds);  // by slice, then kind
  forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    auto identity = makeIdentity();
    // The previous item's spelling and group: a library lists an album's
    // tracks one after another, and an item spelt as the one before joins
    // its group without folding, hashing, or reading a first item far off
    // in memory (see docs/performance.md).
    struct Kind {
      GroupTable groups;
      std::string previousSpelling;
      std::uint32_t previousGroup = GroupsInOrder::kNoGroup;
    };
    std::vector<Kind> state(kinds);
    // Room for a group per item: only the pages written are taken, and the
    // copies of growing are spared.
    for (std::size_t k = 0; k < kinds; ++k) {
      parts[slice * kinds + k].firstItems.reserve(last - first);
      parts[slice * kinds + k].hashes.reserve(last - first);
    }
    std::string spelling, grouping, otherSpelling, otherGrouping;
    for (std::size_t item = first; item < last; ++item) {
      for (std::size_t k = 0; k < kinds; ++k) {
        Slice& part = parts[slice * kinds + k];
        Kind& kind = state[k];
        std::uint32_t& groupOf = results[k].groupOf[item];
        spelling.clear();
        if (!identity.spell(k, item, spelling)) {
          groupOf = GroupsInOrder::kNoGroup;
          continue;
        }
        if (kind.previousGroup != GroupsInOrder::kNoGroup && spelling == kind.previousSpelling) {
          groupOf = kind.previousGroup;
          continue;
        }
        grouping.clear();
        identity.fold(k, grouping);
        const std::size_t hash = plist::seededHash(grouping);
        // The same as a group's first item: most often spelt alike, which
        // spares folding that item's identity again.
        auto sameAs = [&](std::uint32_t candidate) {
          otherSpelling.clear();
          identity.spell(k, part.firstItems[candidate], otherSpelling);
          if (otherSpelling == spelling) return true;
          otherGrouping.clear();
          identity.fold(k, otherGrouping);
          return otherGrouping == grouping;
        };
        std::optional<std::uint32_t> group = kind.groups.find(hash, sameAs);
        if (!group) {
          group = static_cast<std::uint32_t>(part.firstItems.size());
          kind.groups.add(hash, *group);
          part.firstItems.push_back(item);
          part.hashes.push_back(hash);
        }
        groupOf = *group;
        kind.previousGroup = *group;
        kind.previousSpelling.swap(spelling);
      }
    }
  });

  if (slices == 1) {
    for (std::size_t k = 0; k < kinds; ++k) results[k].firstItems = std::move(parts[k].firstItems);
    return results;
  }

  // A slice's groups join the whole in the order of their first items, the
  // slices in theirs: a group new to the whole comes after every group an
  // earlier item began. Groups alike share their hash, so each thread joins
  // the groups of a share of the hashes, all slices' in order, and finds
  // which are new and which earlier group each other one is; the new ones
  // are then numbered in order. A group is known by its place among all the
  // slices' groups, those of the slices before it first.
  std::vector<std::vector<std::uint32_t>> starts(kinds, std::vector<std::uint32_t>(slices + 1, 0));
  std::vector<std::vector<std::uint32_t>> earliest(kinds);  // of each group, the first group alike: itself where new
  for (std::size_t k = 0; k < kinds; ++k) {
    for (unsigned slice = 0; slice < slices; ++slice) {
      starts[k][slice + 1] = starts[k][slice] + static_cast<std::uint32_t>(parts[slice * kinds + k].firstItems.size());
    }
    earliest[k].resize(starts[k][slices]);
  }
  const unsigned shares = slices;
  auto shareOf = [shares](std::size_t hash) {
    return static_cast<unsigned>(((static_cast<std::uint64_t>(hash) >> 32) * shares) >> 32);
  };
  // How many groups new to the whole each slice begins, by kind, each
  // share's apart.
  std::vector<std::uint32_t> newGroups(std::size_t{shares} * kinds * slices, 0);
  forEachSlice(shares, shares, [&](unsigned share, std::size_t, std::size_t) {
    auto identity = makeIdentity();
    std::string spelling, grouping, otherSpelling, otherGrouping;
    std::vector<std::uint32_t> began(kinds * slices, 0);  // counted here, not where other threads count
    for (std::size_t k = 0; k < kinds; ++k) {
      GroupTable groups;
      std::vector<std::size_t> firstItems;  // of the share's groups new to the whole
      std::vector<std::uint32_t> places;    // their places among all
      for (unsigned slice = 0; slice < slices; ++slice) {
        const Slice& part = parts[slice * kinds + k];
        for (std::size_t local = 0; local < part.firstItems.size(); ++local) {
          if (shareOf(part.hashes[local]) != share) continue;
          const std::size_t item = part.firstItems[local];
          const auto place = static_cast<std::uint32_t>(starts[k][slice] + local);
          bool folded = false;
          auto sameAs = [&](std::uint32_t candidate) {
            spelling.clear();
            identity.spell(k, item, spelling);
            otherSpelling.clear();
            identity.spell(k, firstItems[candidate], otherSpelling);
            if (otherSpelling == spelling) return true;
            otherGrouping.clear();
            identity.fold(k, otherGrouping);
            if (!folded) {
              spelling.clear();
              identity.spell(k, item, spelling);
              grouping.clear();
              identity.fold(k, grouping);
              folded = true;
            }
            return otherGrouping == grouping;
          };
          if (std::optional<std::uint32_t> group = groups.find(part.hashes[local], sameAs)) {
            earliest[k][place] = places[*group];
          } else {
            groups.add(part.hashes[local], static_cast<std::uint32_t>(firstItems.size()));
            firstItems.push_back(item);
            places.push_back(place);
            earliest[k][place] = place;
            ++began[k * slices + slice];
          }
        }
      }
    }
    std::copy(began.begin(), began.end(), newGroups.begin() + std::ptrdiff_t(std::size_t{share} * kinds * slices));
  });
  // The new groups numbered in order, on the threads, each slice's from
  // the count of those the slices before it began.
  std::vector<std::vector<std::uint32_t>> numbers(kinds);  // of each group new to the whole
  std::vector<std::vector<std::uint32_t>> counts(kinds, std::vector<std::uint32_t>(slices + 1, 0));
  for (std::size_t k = 0; k < kinds; ++k) {
    numbers[k].resize(earliest[k].size());
    for (unsigned slice = 0; slice < slices; ++slice) {
      counts[k][slice + 1] = counts[k][slice];
      for (unsigned share = 0; share < shares; ++share) {
        counts[k][slice + 1] += newGroups[(std::size_t{share} * kinds + k) * slices + slice];
      }
    }
    results[k].firstItems.resize(counts[k][slices]);
  }
  forEachSlice(slices, slices, [&](unsigned slice, std::size_t, std::size_t) {
    for (std::size_t k = 0; k < kinds; ++k) {
      Slice& part = parts[slice * kinds + k];
      std::uint32_t number = counts[k][slice];
      for (std::uint32_t place = starts[k][slice]; place < starts[k][slice + 1]; ++place) {
        if (earliest[k][place] != place) continue;
        numbers[k][place] = number;
        results[k].firstItems[number++] = part.firstItems[place - starts[k][slice]];
      }
      std::vector<std::size_t>().swap(part.firstItems);
      std::vector<std::size_t>().swap(part.hashes);
    }
  });
  forEachSlice(count, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    for (std::size_t k = 0; k < kinds; ++k) {
      const std::uint32_t start = starts[k][slice];
      for (std::size_t item = first; item < last; ++item) {
        std::uint32_t& group = results[k].groupOf[item];
        if (group != GroupsInOrder::kNoGroup) group = numbers[k][earliest[k][start + group]];
      }
    }
  });
  return results;
}
