// reader_benchmark [benchmark flags] FILE...: times plist::readBytes on each
// file, held in memory, so the figure is the reader's alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "plist/plist_reader.h"

namespace {

void readLibrary(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    plist::ReadResult result = plist::readBytes(bytes);
    if (!result) {
      state.SkipWithError(result.describe().c_str());
      break;
    }
    benchmark::DoNotOptimize(result.document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: reader_benchmark [benchmark flags] FILE...\n");
    return 2;
  }
  // Loaded before any run, and kept until the last, outside every timed loop.
  std::vector<std::string> files;
  files.reserve(static_cast<std::size_t>(argc - 1));
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    if (!in || !in.seekg(0) || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      std::fprintf(stderr, "reader_benchmark: %s: cannot read the file\n", argv[i]);
      return 1;
    }
    files.push_back(std::move(bytes));
    const std::string* file = &files.back();  // stays put: the vector never grows past its reserve
    benchmark::RegisterBenchmark(argv[i], [file](benchmark::State& state) { readLibrary(state, *file); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
