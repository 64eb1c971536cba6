#include "plist/xml_part_plan.h"

#include <algorithm>
#include <atomic>

#include "platform/reading_threads.h"

namespace plist {

namespace {

// Below this a part's thread costs more than it saves.
constexpr std::size_t kMinPartBytes = std::size_t{4} << 20;
// Parts smaller than a thread's share even out the threads' speeds, and let
// the end of a large container, after which the whole reads on alone until
// the next part, come soon; more parts hold more memory at once.
constexpr std::size_t kParts = 16;

std::atomic<std::size_t> testPartBytes{0};
std::atomic<unsigned> testThreads{1};
std::atomic<bool> testAnyTag{false};

// Where a part's start is looked for: a library holds a track's end every
// kilobyte or two, and a document with none near is not cut there, nor all
// its pages read in the looking.
constexpr std::size_t kGuessWindow = std::size_t{64} << 10;

// The exporter writes the entries of a dictionary, and the dictionaries of
// an array, one after the other at one indentation: a line of tabs and
// `</dict>` ends one, and the next line, indented alike, begins the next
// with `<key>` or `<dict>`. The first such start in the window from `from`,
// or npos.
std::size_t exporterStart(std::string_view bytes, std::size_t from, bool& dictionary) {
  constexpr std::string_view kClose = "</dict>\n";
  const std::string_view window = bytes.substr(0, std::min(bytes.size(), from + kGuessWindow));
  for (std::size_t close = window.find(kClose, from); close != std::string_view::npos;
       close = window.find(kClose, close + 1)) {
    std::size_t line = close;
    while (line > 0 && bytes[line - 1] == '\t') --line;
    if (line == close || line == 0 || bytes[line - 1] != '\n') continue;
    std::string_view indentation = bytes.substr(line, close - line);
    std::string_view next = bytes.substr(close + kClose.size());
    if (!next.starts_with(indentation)) continue;
    next.remove_prefix(indentation.size());
    if (next.starts_with("<key>") || next.starts_with("<dict>")) {
      dictionary = next[1] == 'k';
      return static_cast<std::size_t>(next.data() - bytes.data());
    }
  }
  return std::string_view::npos;
}

std::size_t anyTagStart(std::string_view bytes, std::size_t from, bool& dictionary) {
  std::size_t start = bytes.find('<', from);
  if (start != std::string_view::npos) dictionary = bytes.substr(start).starts_with("<key");
  return start;
}

}  // namespace

PartPlan planParts(std::string_view bytes) {
  PartPlan plan;
  std::size_t partBytes = testPartBytes.load();
  const bool testing = partBytes != 0;
  const bool anyTag = testing && testAnyTag.load();
  if (testing) {
    plan.threads = testThreads.load();
  } else {
    plan.threads =
        std::min(readingThreads(),
                 static_cast<unsigned>(std::min<std::size_t>(bytes.size() / kMinPartBytes, kMaxReadingThreads)));
    if (plan.threads < 2) return PartPlan{};
    partBytes = std::max(kMinPartBytes, bytes.size() / kParts);
  }
  // A part's share of the document from the last start on; in tests, the
  // next cut after the last start.
  std::size_t share = partBytes;
  for (std::size_t from = share; from < bytes.size();) {
    bool dictionary = false;
    const std::size_t start = anyTag ? anyTagStart(bytes, from, dictionary) : exporterStart(bytes, from, dictionary);
    if (start == std::string_view::npos && anyTag) break;
    if (start != std::string_view::npos) plan.starts.push_back(PartStart{start, dictionary});
    share += partBytes;
    if (start == std::string_view::npos)
      from = std::max(share, from + kGuessWindow);
    else
      from = testing ? start + partBytes : std::max(share, start + 1);
  }
  if (plan.starts.empty()) return PartPlan{};
  return plan;
}

void cutForTesting(std::size_t partBytes, unsigned threads, bool anyTag) {
  testThreads.store(std::max(threads, 2u));
  testAnyTag.store(anyTag);
  testPartBytes.store(partBytes);
}

}  // namespace plist
