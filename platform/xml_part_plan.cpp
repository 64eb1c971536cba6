#include "platform/xml_part_plan.h"

#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>

namespace plist {

namespace {

// Below this a part's thread costs more than it saves.
constexpr std::size_t kMinPartBytes = std::size_t{4} << 20;
constexpr unsigned kMaxThreads = 8;
// Parts smaller than a thread's share even out their speeds, and let the
// end of a large container, after which the whole reads on alone until the
// next part, come soon.
constexpr unsigned kPartsPerThread = 4;

std::atomic<std::size_t> testPartBytes{0};
std::atomic<unsigned> testThreads{1};
std::atomic<bool> testAnyTag{false};

unsigned usableCores() {
#if defined(__linux__)
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(CPU_COUNT(&cores));
#endif
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

// The exporter writes the entries of a dictionary, and the dictionaries of
// an array, one after the other at one indentation: a line of tabs and
// `</dict>` ends one, and the next line, indented alike, begins the next
// with `<key>` or `<dict>`. The first such start from `from`, or npos.
std::size_t exporterStart(std::string_view bytes, std::size_t from, bool& dictionary) {
  constexpr std::string_view kClose = "</dict>\n";
  for (std::size_t close = bytes.find(kClose, from); close != std::string_view::npos;
       close = bytes.find(kClose, close + 1)) {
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

unsigned readingThreads() { return std::min(usableCores(), kMaxThreads); }

PartPlan planParts(std::string_view bytes) {
  PartPlan plan;
  std::size_t partBytes = testPartBytes.load();
  const bool testing = partBytes != 0;
  const bool anyTag = testing && testAnyTag.load();
  if (testing) {
    plan.threads = testThreads.load();
  } else {
    plan.threads = std::min(readingThreads(), static_cast<unsigned>(std::min<std::size_t>(bytes.size() / kMinPartBytes, kMaxThreads)));
    if (plan.threads < 2) return PartPlan{};
    partBytes = std::max(kMinPartBytes, bytes.size() / (plan.threads * kPartsPerThread));
  }
  for (std::size_t k = 1;; ++k) {
    std::size_t from = k * partBytes;
    if (!plan.starts.empty()) from = std::max(from, plan.starts.back().offset + (testing ? partBytes : 1));
    if (from >= bytes.size()) break;
    bool dictionary = false;
    std::size_t start = anyTag ? anyTagStart(bytes, from, dictionary) : exporterStart(bytes, from, dictionary);
    if (start == std::string_view::npos) break;
    plan.starts.push_back(PartStart{start, dictionary});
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
