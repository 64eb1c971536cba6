// Inputs made to cost the most: the work of resolving playlists grows with
// the number of tracks and playlists, counted, never with its square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QXiTunesTrack.h"
#include "library/playlist_resolution.h"
#include "plist_fixture.h"

namespace {

// Work per item at two sizes, the second twice the first: linear work keeps
// it within `perItem` at both.
template <typename Work>
void expectLinear(const char* what, std::size_t size, double perItem, Work work) {
  for (std::size_t n : {size, 2 * size}) {
    const double measured = static_cast<double>(work(n)) / static_cast<double>(n);
    EXPECT_LE(measured, perItem) << what << " at " << n;
  }
}

// The home slot a fixed Fibonacci hash gives an ID in a table of `size`
// slots, as an unkeyed index would place it.
std::size_t fixedHome(std::int32_t id, std::size_t size) {
  return static_cast<std::size_t>((std::uint64_t{static_cast<std::uint32_t>(id)} * 0x9E3779B97F4A7C15u) >> 32) &
         (size - 1);
}

// `count` track records whose IDs all fall in the first eighth of the slots
// under that fixed hash: one cluster that every insert and find would walk.
std::vector<std::shared_ptr<QXiTunesTrack>> crowdedTracks(std::size_t count) {
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  std::string xml = "<array>";
  std::size_t made = 0;
  for (std::int32_t id = 1; made < count; ++id) {
    if (fixedHome(id, size) >= size / 8) continue;
    xml += "<dict><key>Track ID</key><integer>" + std::to_string(id) +
           "</integer><key>Name</key><string>n</string><key>Location</key><string>l</string></dict>";
    ++made;
  }
  plist::SharedValue entries = readValue(xml + "</array>");
  std::vector<std::shared_ptr<QXiTunesTrack>> tracks;
  for (std::size_t i = 0; i < count; ++i) {
    tracks.push_back(QXiTunesTrack::initWithDictionary({entries.document, entries.value.objectAtIndex(i)}));
  }
  return tracks;
}

TEST(BoundedWork, CrowdedTrackIDs) {
  expectLinear("probes", 4000, 8, [](std::size_t n) {
    const auto tracks = crowdedTracks(n);
    TrackIndex index(tracks);
    for (const auto& track : tracks) EXPECT_EQ(index.find(track->trackID())->get(), track.get());
    EXPECT_EQ(index.find(0), nullptr);
    return index.probes();
  });
}

// A chain of `count` folders, each the parent of the next, the last a
// playlist `count` names deep.
plist::SharedValue folderChain(std::size_t count) {
  std::string xml = "<array>";
  for (std::size_t i = 0; i < count; ++i) {
    xml += "<dict><key>Name</key><string>f" + std::to_string(i) +
           "</string><key>Playlist Persistent ID</key><string>P" + std::to_string(i) + "</string>";
    if (i > 0) xml += "<key>Parent Persistent ID</key><string>P" + std::to_string(i - 1) + "</string>";
    xml += "</dict>";
  }
  return readValue(xml + "</array>");
}

TEST(BoundedWork, DeepFolderChain) {
  // The playlist and its 999 nearest folders; the 1,000th stands at the top.
  struct Case {
    std::size_t chain;
    std::string top;
  };
  for (const Case& c : {Case{999, "f0"}, Case{1000, "f0"}, Case{1001, "f1"}, Case{1500, "f500"}}) {
    const plist::SharedValue chain = folderChain(c.chain);
    PlaylistPaths paths(chain.value);
    const std::string path = paths.pathOf(c.chain - 1);
    EXPECT_EQ(path.substr(0, path.find('/')), c.top) << c.chain;
    EXPECT_EQ(std::count(path.begin(), path.end(), '/') + 1, std::min<std::ptrdiff_t>(c.chain, 1000)) << c.chain;
    EXPECT_TRUE(path.ends_with("/f" + std::to_string(c.chain - 1))) << c.chain;
  }

  // Whole paths, as a pattern with a '*' after its start matches them, and
  // the ends of paths as long as a long pattern without one.
  for (std::size_t patternBytes : {SIZE_MAX, std::size_t{100000}}) {
    expectLinear("names joined", 3000, PlaylistPaths::kMaxNames, [patternBytes](std::size_t n) {
      const plist::SharedValue chain = folderChain(n);
      PlaylistPaths paths(chain.value);
      for (std::size_t i = 0; i < n; ++i) paths.pathEnd(i, patternBytes);
      return paths.namesJoined();
    });
  }
}

}  // namespace
