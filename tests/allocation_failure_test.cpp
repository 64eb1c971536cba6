// Memory running out at any allocation of a load ends it with ENOMEM, or the
// load recovers and gives the whole library: never a crash, a leak or a
// library left half filled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "QXiTunesLibrary.h"
#include "cut_in_parts.h"
#include "failing_allocation.h"
#include "output/default_lines.h"
#include "plist/plist_builder.h"
#include "plist/plist_json.h"
#include "temp_directory.h"
#include "test_files.h"
#include "utf16_encode.h"

namespace {

// What a load gave, in a form that compares well.
struct Loaded {
  std::vector<std::string> tracks;  // "ID name - artist"
  std::size_t playlists = 0;
  bool operator==(const Loaded&) const = default;
};

std::string line(const QXiTunesTrack& track) {
  return std::to_string(track.trackID()) + " " + std::string(track.trackName().value_or("")) + " - " +
         std::string(track.trackArtist().value_or(""));
}

Loaded loaded(const QXiTunesLibrary& lib) {
  Loaded result;
  for (const auto& track : *lib.tracks()) result.tracks.push_back(line(*track));
  result.playlists = lib.playlists()->size();
  return result;
}

// Fails the first, the second, ... allocation of `operation` in turn, until
// one run makes fewer allocations than the countdown, and at least
// `atLeast` runs: threads make a varying number; `check` sees each run
// and whether an allocation failed in it. Gives the number of runs.
template <class Operation, class Check>
std::size_t walkFailures(Operation operation, Check check, std::size_t atLeast = 0) {
  for (std::size_t n = 0;; ++n) {
    failing_allocation::failAfter(n);
    auto outcome = operation();
    const bool failed = failing_allocation::disarm();
    check(outcome, failed);
    if ((!failed && n >= atLeast) || testing::Test::HasFatalFailure()) return n + 1;
  }
}

TEST(AllocationFailure, EveryAllocationOfALoad) {
  const std::string xml = fileBytes(dataPath("real-libraries/tracklist-music-1.0.6.xml"));
  TempDirectory dir;
  const struct {
    const char* form;
    std::string path;
    std::size_t cut;  // read in parts of this many bytes, when not 0
  } forms[] = {
      {"XML", dir.write("library.xml", xml), 0},
      {"XML in parts", dir.write("library.xml", xml), 1024},
      {"UTF-16", dir.write("library-utf16.xml", "\xFF\xFE" + toUtf16(xml, false)), 0},
      {"binary", dataPath("libraries/tracklist-music-1.0.6.bplist"), 0},
  };
  // Read in parts, a failure may be one the reading recovers from by
  // reading again in one pass: at least the runs of that pass are walked.
  std::size_t onePass = 0;
  for (const auto& form : forms) {
    SCOPED_TRACE(form.form);
    std::unique_ptr<CutInParts> parts(form.cut != 0 ? new CutInParts(form.cut) : nullptr);
    QXiTunesLibrary whole;
    ASSERT_FALSE(whole.loadEverythingFromFile(form.path));
    const Loaded expected = loaded(whole);
    ASSERT_GT(expected.tracks.size(), 0u);
    ASSERT_GT(expected.playlists, 0u);

    std::size_t refused = 0;
    const std::size_t runs = walkFailures(
        [&] {
          QXiTunesLibrary lib;
          auto failure = lib.loadEverythingFromFile(form.path);
          return std::pair{std::move(failure), std::move(lib)};
        },
        [&](const auto& outcome, bool failed) {
          const auto& [failure, lib] = outcome;
          if (failure) {
            ASSERT_TRUE(failed) << failure->reason;
            EXPECT_EQ(failure->file, form.path);
            EXPECT_EQ(failure->reason, std::strerror(ENOMEM));
            EXPECT_EQ(failure->systemError, ENOMEM);
            ++refused;
          } else {
            ASSERT_EQ(loaded(lib), expected);
          }
        },
        form.cut != 0 ? 2 * onePass : 0);
    if (onePass == 0) onePass = runs;
    // In parts, most failures in the reading are mended by reading again.
    EXPECT_GT(refused, form.cut != 0 ? 0u : 10u) << "of " << runs << " runs";
  }
}

// Memory that stays short from some allocation on, even while a query
// resolves where its library is: it gives its result or says memory ran out,
// and no exception leaves it.
TEST(AllocationFailure, MemoryThatStaysShort) {
  TempDirectory dir;
  const std::string path = dir.write("a library whose path is longer than a short text.xml",
                                     fileBytes(dataPath("real-libraries/tracklist-music-1.0.6.xml")));
  QXiTunesListingParameters params;
  params.library = path;
  std::size_t refused = 0;
  for (std::size_t n = 0;; ++n) {
    failing_allocation::failFrom(n);
    auto results = QXiTunesLibrary::resultsWithParameters(params);
    const bool failed = failing_allocation::disarm();
    if (!failed) {
      ASSERT_TRUE(std::holds_alternative<QXiTunesLibrary::TrackArray>(results));
      break;
    }
    const auto* failure = std::get_if<QXiTunesLoadFailure>(&results);
    ASSERT_NE(failure, nullptr) << "allocation " << n;
    EXPECT_EQ(failure->systemError, ENOMEM);
    EXPECT_TRUE(failure->file.empty() || failure->file == path) << failure->file;
    ++refused;
  }
  EXPECT_GT(refused, 10u);
}

// A failed load leaves the library's records as they were, not half replaced.
TEST(AllocationFailure, LibraryKeepsItsRecords) {
  const std::string path = dataPath("libraries/tracklist-music-1.0.6.bplist");
  QXiTunesLibrary lib;
  ASSERT_FALSE(lib.loadEverythingFromFile(path));
  const Loaded before = loaded(lib);
  walkFailures([&] { return lib.loadEverythingFromFile(path); },
               [&](const auto&, bool) { ASSERT_EQ(loaded(lib), before); });
}

// A builder whose finish() runs out of memory keeps its document: the
// threads of the parts it took in may still be renaming keys there.
TEST(AllocationFailure, FinishingADocument) {
  for (std::size_t n = 0;; ++n) {
    plist::DocumentBuilder builder;
    builder.beginDictionary();
    ASSERT_TRUE(builder.key("k"));
    builder.text("v");
    builder.endContainer();
    failing_allocation::failAfter(n);
    std::shared_ptr<const plist::Document> document;
    try {
      document = builder.finish();
    } catch (const std::bad_alloc&) {}
    const bool failed = failing_allocation::disarm();
    if (failed) {
      ASSERT_EQ(document, nullptr);
      document = builder.finish();
    }
    ASSERT_EQ(plist::toJson(document->root()), "{\"k\":\"v\"}");
    if (!failed) return;
  }
}

// Standard output goes to a file while it lives.
class CapturedOutput {
 public:
  explicit CapturedOutput(std::string path) : path_(std::move(path)) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
  }
  ~CapturedOutput() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  // Starts again with an empty file.
  void restart() {
    std::fflush(stdout);
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  std::string written() {
    std::fflush(stdout);
    return fileBytes(path_);
  }

 private:
  std::string path_;
  int saved_;
};

// The tracks or the playlists in their default lines, as the program writes them.
template <QXiTunesListingParameters::Listed kListed>
std::optional<QXiTunesLoadFailure> listInDefaultLines(const QXiTunesListingParameters& params) {
  QXiTunesListingParameters listing = params;
  listing.listed = kListed;
  StandardOutput out;
  QXiTunesListingForm lines(out);
  std::optional<QXiTunesLoadFailure> failure = QXiTunesLibrary::listWithParameters(listing, lines);
  out.drain();
  return failure;
}

// The listings, from the home directory to the lines written.
TEST(AllocationFailure, EveryAllocationOfAListing) {
  TempDirectory home;
  home.write(kLibraryInHome, fileBytes(dataPath("real-libraries/tracklist-music-1.0.6.xml")));
  const char* saved = std::getenv("HOME");
  const std::string savedHome = saved != nullptr ? saved : "";
  ::setenv("HOME", home.path().c_str(), 1);
  QXiTunesListingParameters params;
  params.name = "*e*";
  const struct {
    const char* listing;
    std::optional<QXiTunesLoadFailure> (*write)(const QXiTunesListingParameters&);
  } listings[] = {
      {"tracks", QXiTunesLibrary::listContentsWithParameters},
      {"tracks in the default lines", listInDefaultLines<QXiTunesListingParameters::Listed::Tracks>},
      {"playlists", listInDefaultLines<QXiTunesListingParameters::Listed::Playlists>},
  };
  CapturedOutput output((home.path() / "listing.txt").string());
  for (const auto& listing : listings) {
    SCOPED_TRACE(listing.listing);
    output.restart();
    ASSERT_FALSE(listing.write(params));
    const std::string expected = output.written();
    ASSERT_NE(expected, "");
    walkFailures(
        [&] {
          output.restart();
          return listing.write(params);
        },
        [&](const auto& failure, bool) {
          if (failure) {
            EXPECT_EQ(failure->file, (home.path() / kLibraryInHome).string());
            EXPECT_EQ(failure->reason, std::strerror(ENOMEM));
          } else {
            ASSERT_EQ(output.written(), expected);
          }
        });
  }
  if (saved != nullptr)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
