// bench_run [--runs N] [--peer-runs N] [--subject trelmix|plistdump] BUILD_DIR SIZE...
//
// Times the program on the synthetic libraries BUILD_DIR/bench/library-SIZE.xml
// and prints one Markdown table: median wall time over the runs, throughput,
// and the child's peak resident memory. On the 100,000-track library (or the
// largest given) it also times `wc -l` and Python's plistlib on the same file.
//
// Each command runs in a child made by fork and exec, so wait4 gives that
// child's own peak RSS. The runner itself is C++ and small because a forked
// child starts out counting the parent's resident pages.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kMega = 1e6;

struct Run {
  double seconds = 0;
  double peakRssBytes = 0;
};

struct Command {
  std::string label;
  std::vector<std::string> argv;
  std::string home;    // HOME for the child; empty keeps the runner's
  std::string output;  // where the child's standard output goes
};

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double rssBytes(const rusage& usage) {
#ifdef __APPLE__
  return static_cast<double>(usage.ru_maxrss);  // bytes on macOS
#else
  return static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes elsewhere
#endif
}

// One run of the command; nothing when it could not run or did not exit with 0.
std::optional<Run> runOnce(const Command& command) {
  std::vector<char*> argv;
  for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // Emptying the previous listing frees its pages, which takes time in
  // proportion to the run before: done here, outside the timing.
  const int emptied = open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (emptied >= 0) close(emptied);

  const double start = now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "bench_run: fork: %s\n", std::strerror(errno));
    return std::nullopt;
  }
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
    if (!command.home.empty()) setenv("HOME", command.home.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "bench_run: wait4: %s\n", std::strerror(errno));
      return std::nullopt;
    }
  }
  const double seconds = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_run: %s: ", command.label.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      std::fprintf(stderr, "cannot run %s\n", argv[0]);
    } else if (WIFEXITED(status)) {
      std::fprintf(stderr, "exit status %d\n", WEXITSTATUS(status));
    } else {
      std::fprintf(stderr, "killed by signal %d\n", WTERMSIG(status));
    }
    return std::nullopt;
  }
  return Run{seconds, rssBytes(usage)};
}

struct Figures {
  double medianSeconds = 0;
  double peakRssBytes = 0;  // the largest over the runs
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the commands in turn, `runs` rounds of each once: on a shared machine
// the load drifts, and taking turns gives every command the same share of it.
std::optional<std::vector<Figures>> measure(const std::vector<Command>& commands, int runs) {
  std::vector<std::vector<double>> times(commands.size());
  std::vector<Figures> figures(commands.size());
  for (int round = 0; round < runs; ++round) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const std::optional<Run> run = runOnce(commands[i]);
      if (!run) return std::nullopt;
      times[i].push_back(run->seconds);
      figures[i].peakRssBytes = std::max(figures[i].peakRssBytes, run->peakRssBytes);
    }
  }
  for (std::size_t i = 0; i < commands.size(); ++i) figures[i].medianSeconds = median(times[i]);
  return figures;
}

std::optional<Figures> measure(const Command& command, int runs) {
  const std::optional<std::vector<Figures>> figures = measure(std::vector<Command>{command}, runs);
  if (!figures) return std::nullopt;
  return figures->front();
}

// Calls `chunk` with the file's bytes, a block at a time; false if it cannot be read.
template <class Chunk>
bool readChunks(const std::string& path, Chunk chunk) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<char> buffer(1 << 20);
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) chunk(std::string_view(buffer.data(), got));
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

std::size_t countLines(const std::string& path) {
  std::size_t lines = 0;
  readChunks(path, [&](std::string_view bytes) { lines += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')); });
  return lines;
}

// Every generated track has a name, and all but those kept only in the cloud
// have a location, so this is the number of tracks the listing must show.
std::size_t countListable(const std::string& path) {
  static constexpr std::string_view kKey = "<key>Location</key>";
  std::size_t count = 0;
  std::string carry;  // the end of the previous block, for a key split across two
  readChunks(path, [&](std::string_view bytes) {
    std::string window = carry;
    window.append(bytes);
    for (std::size_t at = window.find(kKey); at != std::string::npos; at = window.find(kKey, at + kKey.size())) ++count;
    const std::size_t keep = std::min(window.size(), kKey.size() - 1);
    carry = window.substr(window.size() - keep);
  });
  return count;
}

std::string firstLine(const char* shellCommand) {
  std::FILE* pipe = popen(shellCommand, "r");
  if (pipe == nullptr) return "";
  char line[512] = "";
  if (std::fgets(line, sizeof line, pipe) == nullptr) line[0] = '\0';
  pclose(pipe);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string cpuModel() {
  if (std::FILE* info = std::fopen("/proc/cpuinfo", "r")) {
    char line[512];
    std::string model;
    while (model.empty() && std::fgets(line, sizeof line, info) != nullptr) {
      const std::string_view text = line;
      const std::size_t colon = text.find(':');
      if (text.rfind("model name", 0) == 0 && colon != std::string_view::npos) {
        model = text.substr(colon + 1);
        model.erase(0, model.find_first_not_of(' '));
        while (!model.empty() && model.back() == '\n') model.pop_back();
      }
    }
    std::fclose(info);
    if (!model.empty()) return model;
  }
  const std::string model = firstLine("sysctl -n machdep.cpu.brand_string 2>/dev/null");  // macOS
  return model.empty() ? "unknown CPU" : model;
}

bool makeDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// A home directory whose library file is the generated one.
std::optional<std::string> makeHome(const std::string& benchDir, long tracks) {
  const std::string home = benchDir + "/home-" + std::to_string(tracks);
  const std::string folder = home + "/Music/iTunes";
  const std::string link = folder + "/iTunes Music Library.xml";
  const std::string target = "../../../library-" + std::to_string(tracks) + ".xml";
  if (!makeDirectories(folder)) {
    std::fprintf(stderr, "bench_run: %s: %s\n", folder.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  unlink(link.c_str());
  if (symlink(target.c_str(), link.c_str()) != 0) {
    std::fprintf(stderr, "bench_run: %s: %s\n", link.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  return home;
}

struct Row {
  std::string command;
  long tracks;
  double fileBytes;
  Figures figures;
};

void printRow(const Row& row, const Figures* wc) {
  const double megabytes = row.fileBytes / kMega;
  std::printf("| %s | %ld | %.1f | %.3f | %.0f | %.1f | %.2f |", row.command.c_str(), row.tracks, megabytes,
              row.figures.medianSeconds, megabytes / row.figures.medianSeconds, row.figures.peakRssBytes / kMega,
              row.figures.peakRssBytes / row.fileBytes);
  if (wc != nullptr) {
    std::printf(" %.1f× |\n", row.figures.medianSeconds / wc->medianSeconds);
  } else {
    std::printf("  |\n");
  }
}

// How far apart the largest and the smallest value are, in percent of the smallest.
double spreadPercent(const std::vector<double>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return (*high / *low - 1) * 100;
}

int usage() {
  std::fprintf(stderr, "usage: bench_run [--runs N] [--peer-runs N] [--subject trelmix|plistdump] BUILD_DIR SIZE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int peerRuns = 3;
  std::string subject = "trelmix";
  int arg = 1;
  for (; arg + 1 < argc && argv[arg][0] == '-'; arg += 2) {
    const std::string_view option = argv[arg];
    if (option == "--runs") {
      runs = std::atoi(argv[arg + 1]);
    } else if (option == "--peer-runs") {
      peerRuns = std::atoi(argv[arg + 1]);
    } else if (option == "--subject") {
      subject = argv[arg + 1];
    } else {
      return usage();
    }
  }
  if (argc - arg < 2 || runs < 1 || peerRuns < 1 || (subject != "trelmix" && subject != "plistdump")) return usage();
  const std::string build = argv[arg++];
  const std::string benchDir = build + "/bench";
  std::vector<long> sizes;
  for (; arg < argc; ++arg) {
    char* end = nullptr;
    const long size = std::strtol(argv[arg], &end, 10);
    if (size <= 0 || *end != '\0') return usage();
    sizes.push_back(size);
  }
  const long peerSize =
      std::find(sizes.begin(), sizes.end(), 100000) != sizes.end() ? 100000 : *std::max_element(sizes.begin(), sizes.end());
  const std::string output = benchDir + "/listing.txt";

  // The subject at every size and wc -l on the peer size take turns; the
  // python3 peer, a hundred times slower, runs on its own afterwards.
  std::vector<Row> rows;
  std::vector<Command> commands;
  std::vector<Row> peers;
  std::optional<Command> plistlib;
  for (long tracks : sizes) {
    const std::string library = benchDir + "/library-" + std::to_string(tracks) + ".xml";
    struct stat info {};
    if (stat(library.c_str(), &info) != 0) {
      std::fprintf(stderr, "bench_run: %s: %s\n", library.c_str(), std::strerror(errno));
      return 1;
    }
    const double fileBytes = static_cast<double>(info.st_size);
    const std::optional<std::string> home = makeHome(benchDir, tracks);
    if (!home) return 1;

    Command command;
    if (subject == "trelmix") {
      command = {"trelmix --list", {build + "/trelmix", "--list"}, *home, output};
    } else {
      command = {"plistdump", {build + "/plistdump", library}, "", "/dev/null"};
    }
    // The first run also brings the file into the page cache; it is not counted.
    if (!runOnce(command)) return 1;
    if (subject == "trelmix") {
      // A listing cut short would time well and mean nothing.
      const std::size_t lines = countLines(output);
      const std::size_t listable = countListable(library);
      if (lines != listable + 1) {
        std::fprintf(stderr, "bench_run: trelmix --list wrote %zu lines, not a header and the %zu tracks of %s\n",
                     lines, listable, library.c_str());
        return 1;
      }
    }
    rows.push_back({command.label, tracks, fileBytes, {}});
    commands.push_back(command);

    if (tracks != peerSize) continue;
    const Command wc{"wc -l", {"wc", "-l", library}, "", output};
    peers.push_back({wc.label, tracks, fileBytes, {}});
    commands.push_back(wc);
    // The interpreter itself, not a wrapper script that may stand first in PATH.
    const std::string found =
        firstLine("python3 -c 'import sys; print(sys.version.split()[0] + \" \" + sys.executable)' 2>/dev/null");
    const std::size_t space = found.find(' ');
    const std::string version = found.substr(0, space);
    const std::string python = space == std::string::npos ? "" : found.substr(space + 1);
    if (python.empty()) {
      std::fprintf(stderr, "bench_run: python3 not found; its row is left out\n");
      continue;
    }
    plistlib = Command{"python3 " + version + " plistlib.load",
                       {python, "-c", "import plistlib, sys\nwith open(sys.argv[1], 'rb') as f: plistlib.load(f)",
                        library},
                       "",
                       output};
    peers.push_back({plistlib->label, tracks, fileBytes, {}});
  }

  // The program's own fixed cost: listing the 20-track sample library.
  const bool withSample = subject == "trelmix";
  if (withSample) commands.push_back({"sample", {build + "/trelmix", "--list"}, BENCH_SAMPLE_HOME, output});
  const std::optional<std::vector<Figures>> measured = measure(commands, runs);
  if (!measured) return 1;
  Figures wcFigures;
  Figures sample;
  const bool haveWc = peers.size() > 0;
  for (std::size_t i = 0, row = 0; i < commands.size(); ++i) {
    if (commands[i].label == "sample") {
      sample = (*measured)[i];
    } else if (commands[i].label == "wc -l") {
      wcFigures = (*measured)[i];
      peers.front().figures = wcFigures;
    } else {
      rows[row++].figures = (*measured)[i];
    }
  }
  if (plistlib) {
    if (const std::optional<Figures> figures = measure(*plistlib, peerRuns)) {
      peers.back().figures = *figures;
    } else {
      peers.pop_back();
    }
  }

  const Command nothing{"true", {"true"}, "", "/dev/null"};
  const std::optional<Figures> floor = measure(nothing, runs);

  char date[64];
  const std::time_t seconds = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", &utc);
  std::printf("\n%s; %ld cores, %s; built with %s, Release\n", date, sysconf(_SC_NPROCESSORS_ONLN),
              cpuModel().c_str(), BENCH_COMPILER);
  std::printf("Median wall time of %d runs (python3: %d) after one unmeasured run, the commands taking turns;\n"
              "peak RSS is the largest over the runs.\n",
              runs, peerRuns);
  if (subject == "trelmix") {
    std::printf("trelmix --list runs with HOME=%s/home-N and writes its listing to %s.\n", benchDir.c_str(),
                output.c_str());
  } else {
    std::printf("plistdump FILE writes its output to /dev/null.\n");
  }
  if (floor) {
    std::printf("A child that does nothing (`true`) shows %.1f MB peak RSS and %.4f s here.\n",
                floor->peakRssBytes / kMega, floor->medianSeconds);
  }
  std::printf("MB = 10^6 bytes.\n\n");
  std::printf("| command | tracks | file MB | median s | MB/s | peak RSS MB | RSS ÷ file | time ÷ wc -l |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Row& row : rows) printRow(row, haveWc && row.tracks == peerSize ? &wcFigures : nullptr);
  for (const Row& row : peers) printRow(row, haveWc ? &wcFigures : nullptr);

  if (rows.size() > 1) {
    std::vector<double> timePerByte, rssPerByte;
    for (const Row& row : rows) {
      timePerByte.push_back(row.figures.medianSeconds / row.fileBytes);
      rssPerByte.push_back(row.figures.peakRssBytes / row.fileBytes);
    }
    std::printf("\nAcross the sizes, %s's time per MB varies by %.0f%% and its peak RSS per MB by %.0f%%.\n",
                rows.front().command.c_str(), spreadPercent(timePerByte), spreadPercent(rssPerByte));
    if (withSample) {
      std::vector<double> extraTimePerByte, extraRssPerByte;
      for (const Row& row : rows) {
        extraTimePerByte.push_back((row.figures.medianSeconds - sample.medianSeconds) / row.fileBytes);
        extraRssPerByte.push_back((row.figures.peakRssBytes - sample.peakRssBytes) / row.fileBytes);
      }
      std::printf("Listing the 20-track sample library takes %.4f s and %.1f MB peak RSS, the program's own floor;\n"
                  "above it, the time per MB varies by %.0f%% and the peak RSS per MB by %.0f%%.\n",
                  sample.medianSeconds, sample.peakRssBytes / kMega, spreadPercent(extraTimePerByte),
                  spreadPercent(extraRssPerByte));
    }
  }
  return 0;
}
